# Checks the include order of a source tree: cmake -DSOURCES=<folder holding Core and Ui> -P tools/check-layers.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/Layers.cmake)
if(NOT SOURCES)
  message(FATAL_ERROR "give -DSOURCES=<folder holding Core and Ui>")
endif()
vireloom_check_layers(${SOURCES})
