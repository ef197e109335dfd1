// The leak checker of the sanitizer build: the font library keeps its
// configuration and caches for the life of the process, as it is meant to.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
