# The formatter check: every C++ file of src/, tests/ and bench/ as .clang-format
# has it. Run by CTest as the test "format":
#   cmake -DCLANG_FORMAT=/usr/bin/clang-format -DROOT=<source folder> -P cmake/check_format.cmake
if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "clang-format was not found when the build was configured (scripts/setup.sh installs it)")
endif()
file(GLOB_RECURSE files
  ${ROOT}/src/*.h ${ROOT}/src/*.cpp ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp ${ROOT}/bench/*.h ${ROOT}/bench/*.cpp)
list(LENGTH files count)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files} WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "some of the ${count} files are not formatted: run clang-format -i on those named above")
endif()
message(STATUS "${count} files formatted as .clang-format asks")
