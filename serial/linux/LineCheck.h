#pragma once

// What a serial line's own state says about it right now, asked of the
// system afresh: never from an error code some earlier call left behind.

struct TLineCheck {
  enum class TState {
    Up,      // the line works; whatever was reported about it, it is not lost
    HungUp,  // the device hung up: unplugged, or the other end of a
             // pseudo-terminal closed
    Failed,  // the line is in error; Error holds the code a check got now, if any
  };
  TState State = TState::Up;
  int Error = 0;
  // Bytes the line still holds for its reader, also after a hang-up.
  int Waiting = 0;
};

// Looks at the open line `fd`, without reading from it: a hang-up, error or
// invalid descriptor that poll() reports, or an EIO from asking the line how
// much it holds.
TLineCheck CheckLine(int fd);
