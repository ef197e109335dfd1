# Read by cpack when it makes a package, so that what it finds then counts,
# not what the build found when it was configured: the Debian package's
# run-time dependencies come from dpkg-shlibdeps (the libraries the programs
# link, whatever they are) where dpkg-dev is installed; without it the C++
# and curses libraries are named by hand.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(QUILLORY_DPKG_SHLIBDEPS dpkg-shlibdeps NO_CACHE)
  if(QUILLORY_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, libncursesw6, libtinfo6")
  endif()
endif()
