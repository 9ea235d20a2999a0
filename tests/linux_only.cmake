# The tests that need what only the Linux build has, each with the reason. A Windows
# build leaves their files out and reports each file as one skipped test with its reason.
set(LINUX_ONLY_TESTS
  "board/perft_test.cpp|runs Debian's stockfish as a child process through fork and pipes"
  "eval/evaluate_test.cpp|starts the engine as a child process through fork and pipes"
  "frontend/castling_mode_test.cpp|starts the engine and Debian's stockfish as child processes through fork and pipes"
  "frontend/benchmark_test.cpp|starts the engine as a child process through fork and pipes"
  "frontend/driver_pipe_test.cpp|starts the engine as a child process through fork and pipes"
  "frontend/ecosystem_test.cpp|runs Debian's engines and the engine as child processes through fork and pipes"
  "frontend/go_test.cpp|starts the engine as a child process through fork and pipes"
  "frontend/gui_session_test.cpp|starts the engine as a child process through fork and pipes"
  "frontend/install_test.cpp|runs make install and the installed engine through fork"
  "frontend/makeundo_test.cpp|starts the engine as a child process through fork and pipes"
  "frontend/position_command_test.cpp|starts the engine as a child process through fork and pipes"
  "frontend/strength_wdl_test.cpp|starts the engine as a child process through fork and pipes"
  "platform/cpu_count_test.cpp|sets the processor affinity through sched_setaffinity"
  "platform/line_reader_test.cpp|feeds the reader through POSIX pipe descriptors"
  "platform/memory_test.cpp|limits the address space with setrlimit in a forked child"
  "smp/one_thread_test.cpp|starts the engine as a child process through fork and pipes"
  "smp/thread_restart_test.cpp|counts the engine's threads in /proc of a child process"
  "smp/threaded_commands_test.cpp|starts the engine as a child process through fork and pipes"
  "tablebase/binding_test.cpp|loads libraries through dlopen"
  "tablebase/changed_table_test.cpp|damages tables and cuts a loaded one in forked children"
  "tablebase/concurrent_probe_test.cpp|starts the engine with its library as a child process through fork"
  "tablebase/damaged_table_test.cpp|starts the engine as a child process through fork, on damaged tables"
  "tablebase/link_folder_test.cpp|checks the library's folder of symbolic links from forked processes"
  "tablebase/oracle_test.cpp|starts the engine with its library as a child process through fork"
  "tablebase/root_decision_test.cpp|starts the engine with its library as a child process through fork"
  "tablebase/selfplay_test.cpp|starts the engine with its library as a child process through fork"
  "tablebase/syzygy_path_test.cpp|starts the engine with its library as a child process through fork"
  "tablebase/table_sweep_test.cpp|runs the damage sweep, a shell script, through popen"
  "tables/table_sizing_test.cpp|limits the address space with setrlimit in a forked child")
# What only those tests use.
set(LINUX_ONLY_SUPPORT support/engine_session.cpp support/oracle_program.cpp support/damaged_tables.cpp
    frontend/engine_process.cpp tablebase/tablebase_engine.cpp)

# Leaves the files out of list_var and writes the skipped tests into skips_file.
function(tarnwick_leave_out_linux_only list_var skips_file)
  set(sources ${${list_var}})
  set(text "// Written by the build: the tests left out of this build, each skipped with its reason.\n")
  string(APPEND text "#include <gtest/gtest.h>\n\n")
  foreach(entry ${LINUX_ONLY_TESTS})
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 file)
    list(GET parts 1 reason)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    string(REGEX REPLACE "[^A-Za-z0-9]" "_" name "${file}")
    string(APPEND text "TEST(LinuxOnly, ${name}) { GTEST_SKIP() << \"${file}: ${reason}\"; }\n")
  endforeach()
  foreach(file ${LINUX_ONLY_SUPPORT})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  file(WRITE ${skips_file} "${text}")
  list(APPEND sources ${skips_file})
  set(${list_var} ${sources} PARENT_SCOPE)
endfunction()
