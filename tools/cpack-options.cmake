# Read by cpack when it makes a package, so that what it finds then counts,
# not what the build found when it was configured: the Debian package's
# run-time dependencies come from dpkg-shlibdeps (the libraries the programs
# link, whatever they are) where dpkg-dev is installed; without it the C++
# and curses libraries are named by hand. The spooler library is loaded only
# when a spooler job needs it, so no link names it: it is named here.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(QUILLORY_DPKG_SHLIBDEPS dpkg-shlibdeps NO_CACHE)
  if(QUILLORY_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcups2")
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libtinfo6, libcsv3, libcups2")
  endif()
endif()
