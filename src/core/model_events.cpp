#include "core/model_events.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace zor {

void ModelEvents::Changed() {
  ++revision_;
  if (batchDepth_ > 0) {
    held_ = true;
    return;
  }
  Notify();
}

ModelEvents::Token ModelEvents::Subscribe(Listener listener) {
  const Token token = nextToken_++;
  listeners_.push_back(std::make_shared<Entry>(Entry{token, std::move(listener)}));
  return token;
}

void ModelEvents::Unsubscribe(Token token) {
  auto it = std::find_if(listeners_.begin(), listeners_.end(),
                         [token](const auto& e) { return e->token == token; });
  if (it == listeners_.end()) return;
  (*it)->active = false;  // a round in progress skips it
  listeners_.erase(it);
}

// Calls every listener once per round; a change made by a listener asks for
// another round after this one. A listener that throws does not keep the
// others from hearing: the first exception is passed on after the round.
void ModelEvents::Notify() {
  if (listeners_.empty()) return;
  if (notifying_) {
    again_ = true;
    return;
  }
  struct Round {
    bool& flag;
    ~Round() { flag = false; }
  } round{notifying_};
  notifying_ = true;
  std::exception_ptr first;
  do {
    again_ = false;
    const auto entries = listeners_;
    for (const auto& e : entries) {
      if (!e->active) continue;
      try {
        e->listener(revision_);
      } catch (...) {
        if (!first) first = std::current_exception();
      }
    }
  } while (again_ && !first);
  if (first) std::rethrow_exception(first);
}

ModelEvents::Batch::Batch(ModelEvents& events) : events_(events) { ++events_.batchDepth_; }

ModelEvents::Batch::~Batch() {
  if (--events_.batchDepth_ > 0 || !events_.held_) return;
  events_.held_ = false;
  try {
    events_.Notify();
  } catch (...) {
    // A listener's fault cannot leave a destructor; the model itself is
    // intact and the next change notifies again.
  }
}

ModelEvents::Subscription::Subscription(ModelEvents& events, Listener listener)
    : events_(&events), token_(events.Subscribe(std::move(listener))) {}

ModelEvents::Subscription::Subscription(Subscription&& other) noexcept
    : events_(std::exchange(other.events_, nullptr)), token_(std::exchange(other.token_, 0)) {}

ModelEvents::Subscription& ModelEvents::Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    Reset();
    events_ = std::exchange(other.events_, nullptr);
    token_ = std::exchange(other.token_, 0);
  }
  return *this;
}

void ModelEvents::Subscription::Reset() {
  if (events_ != nullptr) events_->Unsubscribe(token_);
  events_ = nullptr;
  token_ = 0;
}

}  // namespace zor
