# Read by cpack as it starts each package. The Debian package's Depends come
# from dpkg-shlibdeps; without it cpack would still make a package, naming
# nothing the door needs, so it stops instead.
cmake_policy(SET CMP0109 NEW)  # a program is what may be run
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(DAUBRITE_SHLIBDEPS dpkg-shlibdeps)
  if(NOT DAUBRITE_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps is missing, so the package would depend on nothing: "
                        "apt-get install dpkg-dev, then run cpack again")
  endif()
endif()
