# The one Python interpreter of the build: Python3_EXECUTABLE, by default
# Debian's /usr/bin/python3 (the one tools/install-dependencies.sh gives
# numpy, scipy and sympy); -DPython3_EXECUTABLE=... names another. Every
# Python test runs with it, and the tests that regenerate the models pass it
# on as PYTHON, which tools/regenerate-models.sh reads (with the same
# default).
if(NOT Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python interpreter of the build's tests")
endif()
find_package(Python3 COMPONENTS Interpreter)
# The checks of the model generators and their shared library are
# independent of the word size and the sanitizers, so one tree runs them:
# SIM_PYTHON_CHECKS is ON in the plain 64-bit tree where the interpreter is
# found, OFF elsewhere.
set(SIM_PYTHON_CHECKS OFF)
if(Python3_Interpreter_FOUND AND NOT SIM_SANITIZE AND NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(SIM_PYTHON_CHECKS ON)
endif()
