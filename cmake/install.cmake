# `cmake --install`: the host program, its resources, and the game library with
# its engine layers as an exported package, so that another project can write
#   find_package(catmerge 0.1 REQUIRED)
#   target_link_libraries(app PRIVATE catmerge::catmerge)
# Headers keep the paths the sources use ("engine/engine.h"), under include/catmerge.
include(CMakePackageConfigHelpers)

set(CATMERGE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/catmerge)

install(TARGETS catmerge RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/catmerge/resources)
install(TARGETS catmerge_lib catmerge_lib_archive catmerge_common catmerge_gui catmerge_ugui catmerge_engine
  EXPORT catmergeTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/catmerge)
foreach(dir common engine framework game platform reward reward_ext)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/${dir} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/catmerge
    FILES_MATCHING PATTERN "*.h" PATTERN "render" EXCLUDE)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/catmerge)

install(EXPORT catmergeTargets NAMESPACE catmerge:: DESTINATION ${CATMERGE_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/catmergeConfig.cmake.in
  ${PROJECT_BINARY_DIR}/catmergeConfig.cmake INSTALL_DESTINATION ${CATMERGE_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/catmergeConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/catmergeConfig.cmake ${PROJECT_BINARY_DIR}/catmergeConfigVersion.cmake
  DESTINATION ${CATMERGE_CMAKE_DIR})
