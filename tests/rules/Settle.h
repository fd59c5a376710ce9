#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "SerialControl.h"

// Waits until no attempt to open a lost receiver again is under way, as the
// second between two ticks lets one end; bounded, for a hang, not timed.
inline void Settle(const TSerialControl& comm) {
  for (int i = 0; i < 60000 && comm.Reopening(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(comm.Reopening()) << "an attempt to open the receiver again never ended";
}
