# The layer check must refuse a tree with one upward include and accept the same tree
# without it.
#   cmake -DCHECK=<LayerCheck.cmake> -DWORK=<scratch folder> -P PlantedInclude.cmake
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/app/Text.h "#pragma once\n")
file(WRITE ${WORK}/tasks/Task.h "#pragma once\n#include \"app/Text.h\"\n")
file(WRITE ${WORK}/address/Plan.h "#pragma once\n#include \"tasks/Task.h\"\n")
file(WRITE ${WORK}/cli/Main.cpp "#include \"address/Plan.h\"\n")
file(WRITE ${WORK}/app/gui/Window.cpp "#include \"cli/Main.h\"\n")

function(run_check expect_failure what)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${CHECK}
                  RESULT_VARIABLE result ERROR_VARIABLE err OUTPUT_QUIET)
  if(expect_failure AND result EQUAL 0)
    message(FATAL_ERROR "the check accepted ${what}")
  elseif(NOT expect_failure AND NOT result EQUAL 0)
    message(FATAL_ERROR "the check refused ${what}:\n${err}")
  endif()
  set(check_output "${err}" PARENT_SCOPE)
endfunction()

# gui and cli are siblings: a window may not include the command-line tool.
run_check(TRUE "a gui folder including cli")
if(NOT check_output MATCHES "app/gui/Window.cpp includes cli/Main.h")
  message(FATAL_ERROR "the refusal does not name the include:\n${check_output}")
endif()
file(WRITE ${WORK}/app/gui/Window.cpp "#include \"address/Plan.h\"\n")
run_check(FALSE "a tree whose includes all point down")

file(WRITE ${WORK}/devices/List.h "#pragma once\n#include \"tasks/Task.h\"\n")
run_check(TRUE "devices including tasks")
file(REMOVE ${WORK}/devices/List.h)
file(WRITE ${WORK}/settings/Page.h "#pragma once\n#include \"address/Plan.h\"\n")
run_check(TRUE "settings including its sibling address")
file(REMOVE_RECURSE ${WORK})
