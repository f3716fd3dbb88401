// Handles given out to callers: an opaque pointer that maps to a shared
// object. A handle is valid only while it is in the table, so a bad, stale or
// closed handle is caught before anything is touched, and a close on one
// thread cannot free an object another thread is using.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

namespace platform::store {

template <class T>
class HandleTable {
 public:
  void* Add(std::shared_ptr<T> object) {
    std::lock_guard<std::mutex> lock(mu_);
    void* handle = object.get();
    map_[handle] = std::move(object);
    return handle;
  }
  std::shared_ptr<T> Get(void* handle) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = map_.find(handle);
    return it == map_.end() ? nullptr : it->second;
  }
  // The object, now out of the table; null when the handle was not in it.
  std::shared_ptr<T> Remove(void* handle) {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = map_.find(handle);
    if (it == map_.end()) return nullptr;
    auto object = std::move(it->second);
    map_.erase(it);
    return object;
  }

 private:
  mutable std::mutex mu_;
  std::unordered_map<void*, std::shared_ptr<T>> map_;
};

}  // namespace platform::store
