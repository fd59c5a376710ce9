#include "ScopedVariable.h"

#include <cstdlib>
#include <utility>

TScopedVariable::TScopedVariable(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) saved_ = old;
  Set(value);
}

TScopedVariable::~TScopedVariable() { Set(saved_); }

void TScopedVariable::Set(const std::optional<std::string>& value) const {
#ifdef _WIN32
  // The C runtime's environment is the one getenv reads. It holds no empty
  // values: setting one removes the variable, which the port rule takes the
  // same way.
  _putenv_s(name_.c_str(), value ? value->c_str() : "");
#else
  if (value) {
    ::setenv(name_.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
#endif
}
