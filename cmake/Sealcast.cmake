# Helpers shared by the engine modules, the game and the tests.

# Unity builds (SC_UNITY) compile a target's sources in batches, so file-local helpers of the
# same name in two files of a target clash. These files keep their own translation unit; a file
# that clashes with another is added here (or its helper renamed), and so is a file that must not
# see the name macros of another (the SDL and GL tables).
set(SC_UNITY_ALONE
  engine/platform/Device.cpp engine/platform/Haptics.cpp engine/platform/Keyboard.cpp
  engine/render/SdlApi.cpp engine/render/GLApi.cpp engine/audio/AlApi.cpp
  engine/platform/LocalNotifications.cpp src/effects/Rock.cpp src/effects/Storm.cpp
  src/enemies/Enemy.cpp src/enemies/Ninja.cpp src/menus/MenuHome.cpp src/services/KXRatePopup.cpp
  src/services/MmpManager.cpp src/services/PlatformServices.cpp src/services/RequestManager.cpp
  src/services/SettingManager.cpp src/services/SoundManager.cpp src/ultimates/ShadowUlt.cpp
  src/ultimates/UltimateContentCheck.cpp src/ultimates/UltimateManager.cpp)

# sc_unity_alone(SOURCES...) — marks those of SOURCES listed in SC_UNITY_ALONE.
function(sc_unity_alone)
  foreach(_s ${ARGN})
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_s})
    if(_rel IN_LIST SC_UNITY_ALONE)
      set_source_files_properties(${_s} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# sc_engine_module(NAME [DEPS targets...])
# Builds engine/NAME/*.cpp into the static library engine_NAME and adds it to the
# aggregate `engine` target (linked whole, so self-registering types are kept).
function(sc_engine_module NAME)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  sc_unity_alone(${_srcs})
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

# sc_test(NAME SOURCES... LIBS...) — a GoogleTest executable registered with CTest. A fresh tree
# has no record of how long each test takes, so CTest would start tests in the order they are
# listed; SC_TEST_COST_<NAME> (seconds) lets a program of long tests start first instead of
# leaving one core to finish it alone.
function(sc_test NAME)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  set(_cost)
  if(DEFINED SC_TEST_COST_${NAME})
    set(_cost COST ${SC_TEST_COST_${NAME}})
  endif()
  sc_unity_alone(${T_SOURCES})
  add_executable(${NAME} ${T_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # A test's own code is thin (the work happens in the libraries it links): it compiles at -O1
  # at most, -O0 in Debug (the sanitizer build optimises only the libraries). Test sources build
  # about a third faster than at -O2; the tests check results, not speed.
  target_compile_options(${NAME} PRIVATE $<IF:$<CONFIG:Debug>,-O0,-O1>)
  target_compile_definitions(${NAME} PRIVATE SC_TEST_CONTENT_DIR="${SC_CONTENT_DIR}"
    SC_TEST_GENERATED_DIR="${SC_GENERATED_DIR}" SC_TEST_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(${NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${_cost})
endfunction()

# sc_link_whole(TARGET libs...) — programs linking TARGET load every object of the given static
# libraries, so types and systems that register themselves from static initialisers are kept.
# One option per library, so that CMake's de-duplication keeps each library's group whole.
function(sc_link_whole TARGET)
  foreach(_l ${ARGN})
    target_link_options(${TARGET} INTERFACE "SHELL:-Wl,--whole-archive $<TARGET_FILE:${_l}> -Wl,--no-whole-archive")
  endforeach()
endfunction()
