# Fails unless the dynamic symbol table of LIBRARY defines exactly the
# seven filter exports. Run as: cmake -DNM=... -DLIBRARY=... -P checkExports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(names "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* ([^ ]+)$" "\\1" name "${line}")
  list(APPEND names ${name})
endforeach()
list(SORT names)
set(expected filterCvCanny filterCvContours filterCvDistTransform filterCvHoughCircles
    filterCvHoughLines2 filterCvLogPolar filterCvSobel)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exports are\n  ${names}\nexpected\n  ${expected}")
endif()
