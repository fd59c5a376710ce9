#include "Environment.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

TEnvVar::TEnvVar(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  Set(value);
}

TEnvVar::~TEnvVar() { Set(old_); }

void TEnvVar::Set(const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name_.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

bool PointLink(const std::string& link, const std::string& target) {
  const std::string temporary = link + ".new";
  ::unlink(temporary.c_str());
  return ::symlink(target.c_str(), temporary.c_str()) == 0 &&
         std::rename(temporary.c_str(), link.c_str()) == 0;
}
