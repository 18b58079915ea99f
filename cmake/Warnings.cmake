# Warnings are always on; CI (CI set in the environment) turns them into errors.
set(_werror_default OFF)
if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "" AND NOT "$ENV{CI}" STREQUAL "false")
  set(_werror_default ON)
endif()
option(VORN_WERROR "Treat warnings as errors" ${_werror_default})

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow
                    -Wcast-align -Wformat=2 -Wimplicit-fallthrough)
if(VORN_WERROR)
  add_compile_options(-Werror)
endif()

# GCC 12 reports impossible overlaps inside libstdc++'s std::string
# concatenation at -O3 (GCC bug 105329); the warning is wrong there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
endif()
