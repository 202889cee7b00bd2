# What `cmake --install` puts in a prefix: the public header, libbrdlib.so.1 with its
# links, brdctl, a CMake package (find_package(brdlib) gives brdlib::brdlib) and a
# pkg-config file. Both package files find the prefix from where they lie.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS brdlib EXPORT brdlibTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# brdlib.h and the public headers it includes beside it.
file(GLOB BRDLIB_PUBLIC_HEADERS ${PROJECT_SOURCE_DIR}/include/*.h)
install(FILES ${BRDLIB_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(TARGET brdctl)
  install(TARGETS brdctl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(BRDLIB_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/brdlib)
install(EXPORT brdlibTargets NAMESPACE brdlib:: DESTINATION ${BRDLIB_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/brdlibConfig.cmake.in
  ${PROJECT_BINARY_DIR}/brdlibConfig.cmake INSTALL_DESTINATION ${BRDLIB_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/brdlibConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/brdlibConfig.cmake ${PROJECT_BINARY_DIR}/brdlibConfigVersion.cmake
  DESTINATION ${BRDLIB_CMAKE_DIR})

configure_file(${PROJECT_SOURCE_DIR}/cmake/brdlib.pc.in ${PROJECT_BINARY_DIR}/brdlib.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/brdlib.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
