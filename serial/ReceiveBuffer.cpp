/*
 * Bounds the bytes waiting for a read and counts the excess, one mutex keeping limit, bytes and
 * count consistent.
 */
#include "ReceiveBuffer.h"

#include <algorithm>
#include <utility>

void TReceiveBuffer::SetSize(std::size_t size) {
  const std::lock_guard held(lock_);
  size_ = size;
  bytes_.reserve(size);
}

void TReceiveBuffer::Keep(std::string_view bytes) {
  const std::lock_guard held(lock_);
  // A smaller SetSize can leave more held than size_; plain unsigned subtraction would wrap.
  const std::size_t room = size_ > bytes_.size() ? size_ - bytes_.size() : 0;
  bytes_.append(bytes.substr(0, std::min(room, bytes.size())));
  dropped_ += bytes.size() - std::min(room, bytes.size());
}

std::size_t TReceiveBuffer::Dropped() const {
  const std::lock_guard held(lock_);
  return dropped_;
}

std::size_t TReceiveBuffer::Count() const {
  const std::lock_guard held(lock_);
  return bytes_.size();
}

std::string TReceiveBuffer::TakeAll() {
  const std::lock_guard held(lock_);
  std::string taken;
  // The swap hands this reserved storage to bytes_, ready for the next Keep.
  taken.reserve(size_);
  std::swap(taken, bytes_);
  return taken;
}

void TReceiveBuffer::Clear() {
  const std::lock_guard held(lock_);
  bytes_.clear();
}
