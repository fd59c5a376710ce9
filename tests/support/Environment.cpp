/*
 * Makes the new link beside the old and renames it over, so `link` is never missing.
 */
#include "Environment.h"

#include <unistd.h>

#include <cstdio>

bool PointLink(const std::string& link, const std::string& target) {
  const std::string temporary = link + ".new";
  ::unlink(temporary.c_str());
  return ::symlink(target.c_str(), temporary.c_str()) == 0 &&
         std::rename(temporary.c_str(), link.c_str()) == 0;
}
