#pragma once

// How a test names the receiver's device to the program: the environment
// variable that names a port's device, and a stable name for a device that
// comes and goes.

#include <optional>
#include <string>

// Sets an environment variable for one scope (or removes it, for nothing) and
// puts the old value back.
class TEnvVar {
 public:
  TEnvVar(std::string name, const std::optional<std::string>& value);
  ~TEnvVar();
  TEnvVar(const TEnvVar&) = delete;
  TEnvVar& operator=(const TEnvVar&) = delete;

  void Set(const std::optional<std::string>& value);

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Points `link` at `target`, replacing what it pointed at in one step, as a
// device manager's stable name for a receiver does when it is plugged in.
// False when it could not.
bool PointLink(const std::string& link, const std::string& target);
