// Runs a wait with the GIL released.
#ifndef RGBMATRIX_PYTHON_WITHOUT_GIL_H
#define RGBMATRIX_PYTHON_WITHOUT_GIL_H

#include <Python.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace rgbmatrix_python {

inline bool InterpreterExiting() {
#if PY_VERSION_HEX >= 0x030D0000
  return Py_IsFinalizing();
#else
  return _Py_IsFinalizing();
#endif
}

// Takes the GIL back C style, not with pybind11's guard: CPython ends a
// thread that takes the GIL back while the interpreter exits
// (pthread_exit), and unwinding through the guard's destructor aborts the
// process. Such a thread (a daemon thread; the exit runs on the main one)
// stays parked here instead, until the process is gone.
template <typename Wait>
auto WithoutGil(Wait wait) -> decltype(wait()) {
  PyThreadState* state = PyEval_SaveThread();
  auto result = wait();
  if (InterpreterExiting() && syscall(SYS_gettid) != getpid()) {
    for (;;) pause();
  }
  PyEval_RestoreThread(state);
  return result;
}

}  // namespace rgbmatrix_python

#endif  // RGBMATRIX_PYTHON_WITHOUT_GIL_H
