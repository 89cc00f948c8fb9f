# Helpers shared by the engine modules, the game and the tests.

# sc_engine_module(NAME [DEPS targets...])
# Builds engine/NAME/*.cpp into the static library engine_NAME and adds it to the
# aggregate `engine` target (linked whole, so self-registering types are kept).
function(sc_engine_module NAME)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(engine_${NAME} STATIC ${_srcs})
  target_include_directories(engine_${NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(engine_${NAME} PUBLIC ${M_DEPS})
  set_property(GLOBAL APPEND PROPERTY SC_ENGINE_MODULES engine_${NAME})
  # engine_NAME_linked: the module and the engine modules it needs, each linked whole.
  add_library(engine_${NAME}_linked INTERFACE)
  target_link_libraries(engine_${NAME}_linked INTERFACE engine_${NAME})
  sc_link_whole(engine_${NAME}_linked engine_${NAME})
  foreach(_d ${M_DEPS})
    if(_d MATCHES "^engine_" AND TARGET ${_d}_linked)
      target_link_libraries(engine_${NAME}_linked INTERFACE ${_d}_linked)
    endif()
  endforeach()
endfunction()

# sc_test(NAME SOURCES... LIBS...) — a GoogleTest executable registered with CTest.
function(sc_test NAME)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${NAME} ${T_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${NAME} PRIVATE SC_TEST_CONTENT_DIR="${SC_CONTENT_DIR}"
    SC_TEST_GENERATED_DIR="${SC_GENERATED_DIR}" SC_TEST_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(${NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# sc_link_whole(TARGET libs...) — programs linking TARGET load every object of the given static
# libraries, so types and systems that register themselves from static initialisers are kept.
# One option per library, so that CMake's de-duplication keeps each library's group whole.
function(sc_link_whole TARGET)
  foreach(_l ${ARGN})
    target_link_options(${TARGET} INTERFACE "SHELL:-Wl,--whole-archive $<TARGET_FILE:${_l}> -Wl,--no-whole-archive")
  endforeach()
endfunction()
