# Compile options shared by all of our own targets.
add_library(sg_options INTERFACE)
# -Wrestrict and -Wstringop-overflow misfire on std::string in g++ 12 at -O3.
target_compile_options(sg_options INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict -Wno-stringop-overflow>)
# In a unity batch each file is an included one, so g++ takes a class using a type of the
# file's anonymous namespace for one a header shares, which it is not.
if(SWARMGATE_UNITY)
  target_compile_options(sg_options INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endif()
if(SWARMGATE_WERROR)
  target_compile_options(sg_options INTERFACE -Werror)
endif()
target_include_directories(sg_options INTERFACE ${PROJECT_SOURCE_DIR}/src)
# Every program links the whole game; compressed debug sections keep the many test programs
# of a build tree from filling the disk.
if(EMSCRIPTEN)
  # The loaders report bad data by exception, so the browser build keeps them; a sequence hands
  # over to the next with a tail call. Its compiler is clang, which sees a few fields as unused
  # that g++ does not, and warns of the experimental coroutines its library still has.
  target_compile_options(sg_options INTERFACE -fexceptions -mtail-call
    -Wno-deprecated-experimental-coroutine -Wno-unused-private-field)
  target_link_options(sg_options INTERFACE -fexceptions -mtail-call)
else()
  target_link_options(sg_options INTERFACE -Wl,--compress-debug-sections=zlib)
endif()
if(SWARMGATE_SANITIZE)
  # Line tables are all a sanitizer report needs; full debug info made every test program
  # (each links the whole game) several hundred megabytes.
  # -O1, as the sanitizer's own guide advises: it compiles in about three quarters of -O2's time.
  target_compile_options(sg_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g1 -O1)
  target_link_options(sg_options INTERFACE -fsanitize=address,undefined)
endif()

# One test executable per folder of tests/: tests/<dir>/*_test.cpp -> sg_test_<dir>.
function(sg_add_test_folder dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target sg_test_${dir})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE sg_test_common sg_app sg_game ${ARGN})
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "SG_DATA_DIR=${PROJECT_SOURCE_DIR}/data"
    DISCOVERY_TIMEOUT 60)
endfunction()
