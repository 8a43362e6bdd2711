# One static library per layer, made of every source file in its folder.
function(kz_layer name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(NOT srcs)
    # A layer whose code has not been written yet still links.
    set(srcs ${CMAKE_BINARY_DIR}/empty_${name}.cpp)
    file(WRITE ${srcs} "")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${KZ_CHARSET_FLAGS})
endfunction()

# One GoogleTest executable per test folder, run by ctest as one test.
function(kz_test_folder name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${KZ_CHARSET_FLAGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
  # Where tests make their folders, unless KZ_TEST_TMP says otherwise.
  target_compile_definitions(${name} PRIVATE KZ_TEST_TMP_DEFAULT="${CMAKE_BINARY_DIR}/test_tmp")
  # Each binary runs whole, its tests in a new random order every run, so
  # that a test leaving a global behind for another one fails. The order's
  # seed is printed first: --gtest_shuffle --gtest_random_seed=N repeats it.
  add_test(NAME ${name} COMMAND ${name} --gtest_shuffle)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy"
                       TIMEOUT 900)
endfunction()
