#pragma once

#include <optional>
#include <string>

// Sets an environment variable, or removes it (nullopt), for one scope, and
// puts back what it was.
class TScopedVariable {
 public:
  TScopedVariable(std::string name, const std::optional<std::string>& value);
  ~TScopedVariable();
  TScopedVariable(const TScopedVariable&) = delete;
  TScopedVariable& operator=(const TScopedVariable&) = delete;

  void Set(const std::optional<std::string>& value) const;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};
