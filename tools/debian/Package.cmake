# The Debian package, made by CPack (./dev package, or `cpack -G DEB` in the
# build folder): quorvane and quorvane-cli, the desktop entry and the icon,
# a man page of quorvane-cli made from its --help, the changelog and the
# copyright file. Its dependencies come from dpkg-shlibdeps (Debian's Qt and
# C++ runtime packages) plus the Qt platform plugins the window needs.
# The package ships the plain build: the sanitizers' and the fuzzers' builds
# make none (nor its man pages, which run the tool).
if(QUORVANE_FUZZ OR CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  return()
endif()
include(GNUInstallDirs)
set(_deb_dir ${CMAKE_CURRENT_LIST_DIR})
set(_deb_out ${CMAKE_BINARY_DIR}/debian)
set(_doc ${CMAKE_INSTALL_DATADIR}/doc/quorvane)

# quorvane-cli.1.gz from the tool's own --help and --version (help2man).
find_program(HELP2MAN help2man)
if(HELP2MAN AND NOT CMAKE_CROSSCOMPILING)
  add_custom_command(OUTPUT ${_deb_out}/quorvane-cli.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_deb_out}
    COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=1
      "--name=the Quorvane total station link's commands on files"
      --include=${_deb_dir}/quorvane-cli.h2m --output=${_deb_out}/quorvane-cli.1 $<TARGET_FILE:quorvane-cli>
    COMMAND gzip -9nf ${_deb_out}/quorvane-cli.1
    DEPENDS quorvane-cli ${_deb_dir}/quorvane-cli.h2m
    COMMENT "Man page of quorvane-cli"
    VERBATIM)
  add_custom_target(quorvane-cli-man ALL DEPENDS ${_deb_out}/quorvane-cli.1.gz)
  install(FILES ${_deb_out}/quorvane-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
# The window's short page, written by hand.
if(QUORVANE_WITH_GUI)
  add_custom_command(OUTPUT ${_deb_out}/quorvane.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_deb_out}
    COMMAND gzip -9nc ${_deb_dir}/quorvane.1 > ${_deb_out}/quorvane.1.gz
    DEPENDS ${_deb_dir}/quorvane.1
    VERBATIM)
  add_custom_target(quorvane-man ALL DEPENDS ${_deb_out}/quorvane.1.gz)
  install(FILES ${_deb_out}/quorvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The changelog and copyright file Debian wants of every package.
string(TIMESTAMP QUORVANE_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(QUORVANE_DEB_MAINTAINER "Quorvane developers <quorvane@example.org>")
configure_file(${_deb_dir}/changelog.in ${_deb_out}/changelog @ONLY)
add_custom_command(OUTPUT ${_deb_out}/changelog.gz
  COMMAND gzip -9nfk ${_deb_out}/changelog
  DEPENDS ${_deb_out}/changelog
  VERBATIM)
add_custom_target(quorvane-deb-changelog ALL DEPENDS ${_deb_out}/changelog.gz)
install(FILES ${_deb_out}/changelog.gz ${_deb_dir}/copyright DESTINATION ${_doc})

set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quorvane")
set(CPACK_PACKAGE_CONTACT "${QUORVANE_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "total station link for land surveyors")
# CPack puts the summary first; this is the text under it.
file(READ ${_deb_dir}/description CPACK_DEBIAN_PACKAGE_DESCRIPTION)
string(STRIP "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}" CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORVANE_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(QUORVANE_WITH_GUI)
  # The xcb and wayland platform plugins; DejaVu Sans stands in for Tahoma.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Only what the user runs: the simulated instrument stays out.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Quorvane;Unspecified;/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
include(CPack)
