# The benchmarks that draw through the Qt views (bench/ui/*.cpp), each with a
# main of its own that starts Qt offscreen (bench_gui_startup instead runs the
# program itself on a private X server). scripts/bench hands this file to
# the configure step (CMAKE_PROJECT_ZOR_INCLUDE); the targets are made at the
# end of the top directory, when the view libraries exist.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zor_ui_benchmarks)
function(zor_ui_benchmarks)
  if(NOT ZOR_BENCH OR NOT TARGET zor_ui)
    return()
  endif()
  find_package(benchmark REQUIRED)
  file(GLOB _benches CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/ui/*.cpp)
  foreach(b ${_benches})
    get_filename_component(_name ${b} NAME_WE)
    add_executable(${_name} ${b})
    target_link_libraries(${_name} PRIVATE zor_ui benchmark::benchmark)
    # The windowed program's start is watched on a private X server.
    if(_name STREQUAL "bench_gui_startup")
      target_link_libraries(${_name} PRIVATE xcb)
      add_dependencies(${_name} zor)
    endif()
  endforeach()
endfunction()
