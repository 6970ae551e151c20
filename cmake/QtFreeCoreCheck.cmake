# Fails the build when a file outside the Qt folders (*/gui, controls/, cli/) includes a Qt header.
file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/app/*.h ${ROOT}/app/*.cpp ${ROOT}/devices/*.h ${ROOT}/devices/*.cpp
  ${ROOT}/cgi/*.h ${ROOT}/cgi/*.cpp ${ROOT}/tasks/*.h ${ROOT}/tasks/*.cpp
  ${ROOT}/address/*.h ${ROOT}/address/*.cpp ${ROOT}/firmware/*.h ${ROOT}/firmware/*.cpp
  ${ROOT}/settings/*.h ${ROOT}/settings/*.cpp)
set(offenders "")
foreach(source IN LISTS sources)
  if(source MATCHES "/gui/")
    continue()
  endif()
  file(STRINGS ${ROOT}/${source} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]+|Qt[A-Za-z]+/)")
  if(hits)
    list(APPEND offenders "${source}: ${hits}")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "Qt headers in the core (move this code into a gui/ folder):\n  ${text}")
endif()
