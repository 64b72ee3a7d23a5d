# A Windows build made on Linux with mingw-w64 (tools/windows/mingw64-toolchain.cmake).
# Tests and tools run under Wine through tools/windows/wine-run.sh, in a
# private prefix inside the build folder. Included before the options.

# Benchmarks measure the Linux build.
set(QUORVANE_WITH_BENCH OFF CACHE BOOL "Build the benchmarks (needs Google Benchmark)")

# The folders of the DLLs the programs need: the compiler's runtime, and the
# bin folder of each prefix searched for packages (Qt for Windows).
set(_quorvane_dll_dirs "")
foreach(_dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_dll}
    OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${_path}")
    # libwinpthread is not in the compiler's own folders.
    find_file(_path_found ${_dll} PATHS /usr/x86_64-w64-mingw32/lib NO_DEFAULT_PATH
      NO_CMAKE_FIND_ROOT_PATH)
    set(_path "${_path_found}")
    unset(_path_found CACHE)
  endif()
  if(EXISTS "${_path}")
    get_filename_component(_dir "${_path}" DIRECTORY)
    list(APPEND _quorvane_dll_dirs "${_dir}")
    set(QUORVANE_RUNTIME_DLL_${_dll} "${_path}" CACHE INTERNAL "")
  else()
    message(WARNING "mingw-w64 runtime ${_dll} not found")
  endif()
endforeach()
foreach(_prefix ${CMAKE_PREFIX_PATH})
  list(APPEND _quorvane_dll_dirs "${_prefix}/bin")
endforeach()
list(REMOVE_DUPLICATES _quorvane_dll_dirs)
string(REPLACE ";" ":" _quorvane_dll_path "${_quorvane_dll_dirs}")
set(QUORVANE_WINE_PREFIX "${CMAKE_BINARY_DIR}/wineprefix")
set(QUORVANE_WINE_DLL_PATH "${_quorvane_dll_path}")
set(CMAKE_CROSSCOMPILING_EMULATOR
  "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;${QUORVANE_WINE_PREFIX};${QUORVANE_WINE_DLL_PATH}")

# quorvane_version_info(TARGET DESCRIPTION [ICON file.ico]): the program's
# file details (product name, version) and its icon as Windows resources.
enable_language(RC)
function(quorvane_version_info target description)
  cmake_parse_arguments(V "" "ICON" "" ${ARGN})
  set(QUORVANE_RC_NAME ${target})
  set(QUORVANE_RC_DESCRIPTION "${description}")
  set(QUORVANE_RC_ICON "")
  if(V_ICON)
    set(QUORVANE_RC_ICON "1 ICON \"${V_ICON}\"")
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${QUORVANE_WINDOWS_DIR}/VersionInfo.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
set(QUORVANE_WINDOWS_DIR ${CMAKE_CURRENT_LIST_DIR})
