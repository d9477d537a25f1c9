# Tests of the player window on a real display: the real media engine and browser.

# A test program of the window: the tests' main and the dialog harness with the sources given
# (relative to this folder), linked to the dialog; ALONE for tests that read the screen, which no
# other test's window may cover.
#   vindrel_window_tests(<target> TIMEOUT <seconds> [ALONE] SOURCES <file>... [DEFINES <definition>...])
function(vindrel_window_tests target)
  cmake_parse_arguments(arg "ALONE" "TIMEOUT" "SOURCES;DEFINES" ${ARGN})
  set(sources ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/dialog_main.cpp ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/DialogHarness.h)
  foreach(source ${arg_SOURCES})
    if(NOT IS_ABSOLUTE ${source})
      set(source ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${source})
    endif()
    list(APPEND sources ${source})
  endforeach()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE vindrel_dialog vindrel_shell vindrel_test_support Qt6::Test GTest::gtest)
  target_compile_definitions(${target} PRIVATE ${arg_DEFINES})
  set(alone)
  if(arg_ALONE)
    set(alone RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT ${arg_TIMEOUT} ${alone})
endfunction()

vindrel_window_tests(vindrel_dialog_tests TIMEOUT 120
  SOURCES DialogStartTest.cpp ChromeTest.cpp ScreenshotTest.cpp
  DEFINES VINDREL_SCREENSHOT_DIR="${PROJECT_BINARY_DIR}/screenshots")

# The single-instance mark on X servers of the tests' own, and the real program started twice.
add_executable(vindrel_single_instance_tests
  ${CMAKE_CURRENT_LIST_DIR}/single_instance_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XvfbServer.h
  ${CMAKE_CURRENT_LIST_DIR}/SingleInstanceTest.cpp
)
target_link_libraries(vindrel_single_instance_tests PRIVATE vindrel_shell GTest::gtest)
target_compile_definitions(vindrel_single_instance_tests PRIVATE VINDREL_BINARY="$<TARGET_FILE:vindrel>")
add_dependencies(vindrel_single_instance_tests vindrel)
gtest_discover_tests(vindrel_single_instance_tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 120)

# Playing recordings: the map state, playback control and the periodic update, the list commands
# and the command line, on the real engine and browser with recordings made for the test, and
# on the scripted engine where time must be exact.
vindrel_window_tests(vindrel_playing_tests TIMEOUT 60
  SOURCES PlayingHarness.h PlayingTest.cpp PlayingFakeEngineTest.cpp TripsTest.cpp
          ${PROJECT_SOURCE_DIR}/tests/support/FakeEngine.cpp
  DEFINES VINDREL_SAMPLE_TOOL="${PROJECT_SOURCE_DIR}/tools/make-sample-recording")

# What the X server shows of the playing window.
vindrel_window_tests(vindrel_screen_tests TIMEOUT 120 ALONE
  SOURCES VideoOnScreenTest.cpp
  DEFINES VINDREL_ENGINE_FIXTURES="${PROJECT_BINARY_DIR}/tests/playback/engine/fixtures")
add_dependencies(vindrel_screen_tests engine_test_fixtures)
# Recordings of two channels, and a drive of three recordings played through, made for the test
# with the sample tool and read from the screen.
vindrel_window_tests(vindrel_channel_screen_tests TIMEOUT 120 ALONE
  SOURCES FrameCounter.h ChannelsOnScreenTest.cpp BoundaryOnScreenTest.cpp
  DEFINES VINDREL_SAMPLE_TOOL="${PROJECT_SOURCE_DIR}/tools/make-sample-recording")
# Clip export from the window, with recordings made for the test; alone, as it plays and exports.
vindrel_window_tests(vindrel_export_window_tests TIMEOUT 180 ALONE
  SOURCES PlayingHarness.h ExportWindowTest.cpp
  DEFINES VINDREL_SAMPLE_TOOL="${PROJECT_SOURCE_DIR}/tools/make-sample-recording")
# The same window on the software render path, which a display without X11 windows gets: a
# recording plays to its end and the next one, a dropped one, opens.
add_test(NAME playing.render_path COMMAND vindrel_playing_tests
  --gtest_filter=Playing.OneRecordingOnTheCommandLine*:Playing.APathWithABlankOnTheCommandLine*)
set_tests_properties(playing.render_path PROPERTIES TIMEOUT 120 ENVIRONMENT VINDREL_VIDEO_OUTPUT=render)
