# The Python checks (of the model generators and their shared library) are
# independent of the word size and the sanitizers, so one tree runs them:
# SIM_PYTHON_CHECKS is ON in the plain 64-bit tree where an interpreter is
# found (Python3_EXECUTABLE), OFF elsewhere.
set(SIM_PYTHON_CHECKS OFF)
if(NOT SIM_SANITIZE AND NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    set(SIM_PYTHON_CHECKS ON)
  endif()
endif()
