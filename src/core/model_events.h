// Change notices of the engine's models. Each model that a window shows (the
// Main block's variables and solution, the tables, the warnings; later the
// plots and the Diagram) owns one ModelEvents: a revision number that grows
// with every change, and a list of listeners called when it does. The engine
// never includes Qt; the windows turn these notices into signals through
// core/ui/model_signals.h and refresh themselves instead of polling.
//
// How to use it
// -------------
// The model's side: call Changed() after every change that a view could show.
// Work that changes a model many times (a table run filling cells) wraps itself
// in a Batch, so that the listeners hear once, when the outermost batch ends:
//
//   ModelEvents& ev = TableEvents();
//   {
//     ModelEvents::Batch batch(ev);
//     for (...) t->SetCell(...);   // each change bumps the revision
//   }                              // one notice here (none if nothing changed)
//
// A routine with many exits that changes the model throughout (a solve)
// holds a ChangeScope instead: it records one change when the scope ends.
//
// The view's side: subscribe, keep the token, unsubscribe when done (or hold
// a ModelEvents::Subscription, which unsubscribes when destroyed):
//
//   auto token = WarningEvents().Subscribe([this](uint64_t rev) { Refresh(rev); });
//   ...
//   WarningEvents().Unsubscribe(token);
//
// Rules: listeners run synchronously on the thread that made the change (the
// engine has one). A listener may subscribe or unsubscribe any listener, its
// own included, while a notice is delivered: one unsubscribed before its turn
// is not called, one subscribed during a notice first hears the next one. A
// change made by a listener is delivered after the current round, not inside
// it. The revision grows even inside a batch, so a cache keyed on it is never
// stale. A listener that throws does not keep the others from hearing; its
// exception reaches the code that called Changed() after the round (a batch,
// which ends in a destructor, drops it). A ModelEvents must outlive its notices.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zor {

class ModelEvents {
 public:
  using Listener = std::function<void(uint64_t revision)>;
  using Token = uint64_t;  // 0 is never handed out

  ModelEvents() = default;
  ModelEvents(const ModelEvents&) = delete;
  ModelEvents& operator=(const ModelEvents&) = delete;

  // The number of changes so far (0 before the first).
  uint64_t Revision() const { return revision_; }
  // Records one change and tells the listeners (at the end of the outermost
  // batch when one is open).
  void Changed();

  Token Subscribe(Listener listener);
  // Removes a listener; an unknown or spent token does nothing.
  void Unsubscribe(Token token);
  int ListenerCount() const { return static_cast<int>(listeners_.size()); }

  // Holds back the notices of the changes made while it lives; the outermost
  // batch delivers one notice when it ends, if anything changed.
  class Batch {
   public:
    explicit Batch(ModelEvents& events);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    ModelEvents& events_;
  };

  // A batch that records one change when it ends, whatever way the scope is
  // left: for a routine with many exits that changes the model throughout (a
  // solve), so that the revision counts the finished change.
  class ChangeScope {
   public:
    explicit ChangeScope(ModelEvents& events) : events_(events), batch_(events) {}
    ~ChangeScope() { events_.Changed(); }  // held by batch_, delivered when it ends
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

   private:
    ModelEvents& events_;
    Batch batch_;
  };

  // A subscription that ends with its owner.
  class Subscription {
   public:
    Subscription() = default;
    Subscription(ModelEvents& events, Listener listener);
    ~Subscription() { Reset(); }
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    void Reset();
    bool Active() const { return events_ != nullptr; }

   private:
    ModelEvents* events_ = nullptr;
    Token token_ = 0;
  };

 private:
  struct Entry {
    Token token;
    Listener listener;
    bool active = true;
  };
  void Notify();

  uint64_t revision_ = 0;
  Token nextToken_ = 1;
  int batchDepth_ = 0;
  bool held_ = false;        // a change waits for the end of the batch
  bool notifying_ = false;
  bool again_ = false;       // a listener changed the model during a round
  // Shared so that a round keeps the entries it calls alive while listeners
  // add and remove others.
  std::vector<std::shared_ptr<Entry>> listeners_;
};

}  // namespace zor
