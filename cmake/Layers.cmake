# The layers of Sources/Core and Sources/Ui, lowest first. A file may include files of its own layer
# and of the layers before it, never one of a layer after it. An entry is a folder under Sources/Core
# or Sources/Ui, or a single file there named without its extension; a file belongs to the longest
# entry its path starts with. The configure stops when a file lies in no layer or an include points up
# (vireloom_check_layers), and the test LayersHold checks again for files added since.
set(VIRELOOM_CORE_LAYERS
  Platform/AppError Platform/Console  # the error value and the console every layer reports through
  Rx Io Audio                         # the base: reactive layer and schedulers; files, HTTP, the store; audio
  Platform                            # the stand-ins for phone services
  Models Services Network ViewModels
  AppValues)
set(VIRELOOM_UI_LAYERS Framework Extensions Desktop Components Ads Bases Managers Views AppDelegate)
# The top of the UI: the screens (vireloom_ui_screens); the layers before them make vireloom_ui_framework.
set(VIRELOOM_UI_SCREEN_LAYERS Views AppDelegate)
# What Ui/Framework may include of the core; the other UI layers may include all of it. The core
# includes nothing of the UI.
set(VIRELOOM_UI_FRAMEWORK_CORE_LAYERS Platform/AppError Platform/Console Rx Platform)

# The index in `tree`'s layers (Core or Ui) of the file `rel` (a path under Sources/<tree>), in `out`;
# empty when it lies in no layer.
function(_vireloom_layer_index tree rel out)
  if(tree STREQUAL "Core")
    set(_layers ${VIRELOOM_CORE_LAYERS})
  else()
    set(_layers ${VIRELOOM_UI_LAYERS})
  endif()
  string(REGEX REPLACE "\\.[^./]*$" "" _stem "${rel}")
  set(_found "")
  set(_found_length 0)
  set(_index 0)
  foreach(_entry IN LISTS _layers)
    string(LENGTH "${_entry}" _length)
    if(_length GREATER _found_length AND (_stem STREQUAL _entry OR rel MATCHES "^${_entry}/"))
      set(_found ${_index})
      set(_found_length ${_length})
    endif()
    math(EXPR _index "${_index} + 1")
  endforeach()
  set(${out} "${_found}" PARENT_SCOPE)
endfunction()

# Stops with every file under `sources` (the folder holding Core and Ui) that lies in no layer or
# includes a file of a higher layer. Include paths are written from Sources/Core or Sources/Ui, or
# from the including file's own folder.
function(vireloom_check_layers sources)
  set(_problems "")
  foreach(_tree Core Ui)
    if(_tree STREQUAL "Core")
      set(_roots Core Ui)
      set(_layers ${VIRELOOM_CORE_LAYERS})
    else()
      set(_roots Ui Core)
      set(_layers ${VIRELOOM_UI_LAYERS})
    endif()
    file(GLOB_RECURSE _files RELATIVE ${sources}/${_tree} ${sources}/${_tree}/*.h ${sources}/${_tree}/*.cpp)
    foreach(_rel IN LISTS _files)
      _vireloom_layer_index(${_tree} "${_rel}" _mine)
      if(_mine STREQUAL "")
        string(APPEND _problems "\n  ${_tree}/${_rel} lies in no layer")
        continue()
      endif()
      list(GET _layers ${_mine} _mine_name)
      get_filename_component(_dir "${_rel}" DIRECTORY)
      file(STRINGS ${sources}/${_tree}/${_rel} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      foreach(_line IN LISTS _lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" _include "${_line}")
        # The own folder first, then the roots; an include found in none (generated, or from outside)
        # is not ours to order.
        set(_target_tree "")
        foreach(_root IN ITEMS ${_tree}/${_dir} ${_roots})
          cmake_path(SET _candidate NORMALIZE "${_root}/${_include}")
          if(EXISTS ${sources}/${_candidate} AND _candidate MATCHES "^(Core|Ui)/(.+)$")
            set(_target_tree ${CMAKE_MATCH_1})
            set(_target_rel ${CMAKE_MATCH_2})
            break()
          endif()
        endforeach()
        if(_target_tree STREQUAL "")
          continue()
        endif()
        _vireloom_layer_index(${_target_tree} "${_target_rel}" _theirs)
        if(_theirs STREQUAL "")
          continue()  # reported as lying in no layer
        endif()
        if(_target_tree STREQUAL _tree)
          if(_theirs GREATER _mine)
            list(GET _layers ${_theirs} _theirs_name)
            string(APPEND _problems "\n  ${_tree}/${_rel} (${_mine_name}) includes ${_include} (${_theirs_name}), a higher layer")
          endif()
        elseif(_tree STREQUAL "Core")
          string(APPEND _problems "\n  ${_tree}/${_rel} includes ${_include}: the core includes nothing of the UI")
        elseif(_mine_name STREQUAL "Framework")
          list(GET VIRELOOM_CORE_LAYERS ${_theirs} _theirs_name)
          if(NOT _theirs_name IN_LIST VIRELOOM_UI_FRAMEWORK_CORE_LAYERS)
            string(JOIN ", " _allowed ${VIRELOOM_UI_FRAMEWORK_CORE_LAYERS})
            string(APPEND _problems "\n  ${_tree}/${_rel} includes ${_include} (${_theirs_name}): Ui/Framework uses only ${_allowed} of the core")
          endif()
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(_problems)
    message(FATAL_ERROR "Includes point down only (cmake/Layers.cmake):${_problems}")
  endif()
endfunction()
