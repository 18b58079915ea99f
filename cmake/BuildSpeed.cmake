# Build time. Measured on a clean 2-core build: linking with lld takes a
# fifth of GNU ld's time, and test sources spend most of their compile on
# the headers every test includes (GoogleTest, Qt's widgets), on optimising
# code that only calls the code under test, and on full debug information
# nobody reads; see vorn_test_speedups below.

# The test builds (tools/test) keep only what backtraces and sanitizer
# reports read: line tables. A sixth of each compile goes otherwise.
option(VORN_LINE_TABLES_ONLY "Debug information: line tables only (-g1)" OFF)
if(VORN_LINE_TABLES_ONLY)
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
endif()

# A rebuild, or a build in another checkout, reuses earlier compiles of the
# same sources: paths are taken relative to the checkout.
find_program(VORN_CCACHE ccache)
if(VORN_CCACHE)
  # The sloppiness lets ccache keep compiles that use a precompiled header.
  set(_launcher env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=12G
                CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
                ${VORN_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VORN_HAVE_LLD)
if(VORN_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# The headers precompiled once for every test program, and for those that
# link Qt's widgets their headers too. Kept to what most tests include: a
# header that the tests rarely use costs every one of them its load time.
set(VORN_TEST_PCH_HEADERS
  <gtest/gtest.h> <algorithm> <atomic> <chrono> <condition_variable> <functional>
  <map> <memory> <mutex> <set> <string> <thread> <vector>)
set(VORN_QT_TEST_PCH_HEADERS ${VORN_TEST_PCH_HEADERS}
  <QAction> <QApplication> <QComboBox> <QCoreApplication> <QDir> <QFile> <QHBoxLayout>
  <QHeaderView> <QImage> <QLabel> <QLineEdit> <QMdiArea> <QMdiSubWindow> <QMenu>
  <QPainter> <QPlainTextEdit> <QPointer> <QPushButton> <QString> <QTimer> <QTreeWidget>
  <QVBoxLayout> <QWidget>)

# Whether target compiles against Qt's widgets: links them directly or
# through the usage requirements of its libraries (a library's private or
# link-only use gives no include folders).
function(_vorn_uses_qt_widgets target out)
  get_target_property(queue ${target} LINK_LIBRARIES)
  set(seen)
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue item)
    if(item STREQUAL "Qt6::Widgets")
      set(found TRUE)
      break()
    endif()
    if(item MATCHES "^\\$<LINK_ONLY:" OR item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(deps ${item} INTERFACE_LINK_LIBRARIES)
    if(deps)
      list(APPEND queue ${deps})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Test programs: in the optimised build their own sources are optimised
# lightly (-O1: the code under test keeps -O2, and the warnings that need
# flow analysis still see the tests) and carry line tables only (-g1, enough
# for every backtrace and sanitizer report), and they share one precompiled
# header per kind (plain, or with Qt's widgets). Each
# kind's owner is a program of its own with the tests' compile options, so
# the header fits every program that reuses it. The libraries of shared test
# code get the options, not the header: they compile position-independent
# code, the programs do not.
function(vorn_test_speedups)
  get_property(tests GLOBAL PROPERTY VORN_TEST_PROGRAMS)
  get_property(libraries GLOBAL PROPERTY VORN_TEST_LIBRARIES)
  set(anchor ${CMAKE_BINARY_DIR}/vorn_test_pch_anchor.cpp)
  file(WRITE ${anchor} "int main() { return 0; }\n")
  set(test_code $<$<CONFIG:RelWithDebInfo>:-O1> $<$<CONFIG:RelWithDebInfo>:-g1>)
  # With the headers precompiled, GCC 12 inlines std::string's concatenation
  # differently and reports copies past its short-string buffer that cannot
  # happen, as it reports overlaps there (see Warnings.cmake).
  set(gcc12 $<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>)
  set(gcc12_string_bounds $<${gcc12}:-Wno-array-bounds> $<${gcc12}:-Wno-stringop-overflow>)
  add_executable(vorn_test_pch ${anchor})
  target_link_libraries(vorn_test_pch PRIVATE GTest::gtest)
  target_precompile_headers(vorn_test_pch PRIVATE ${VORN_TEST_PCH_HEADERS})
  add_executable(vorn_qt_test_pch ${anchor})
  target_link_libraries(vorn_qt_test_pch PRIVATE GTest::gtest Qt6::Widgets)
  target_precompile_headers(vorn_qt_test_pch PRIVATE ${VORN_QT_TEST_PCH_HEADERS})
  foreach(t IN LISTS tests libraries ITEMS vorn_test_pch vorn_qt_test_pch)
    target_compile_options(${t} PRIVATE ${test_code} ${gcc12_string_bounds})
  endforeach()
  foreach(t IN LISTS tests)
    _vorn_uses_qt_widgets(${t} qt)
    if(qt)
      target_precompile_headers(${t} REUSE_FROM vorn_qt_test_pch)
    else()
      target_precompile_headers(${t} REUSE_FROM vorn_test_pch)
    endif()
  endforeach()
endfunction()
