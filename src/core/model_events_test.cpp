// Change notices: revisions, listeners that come and go while a notice is
// delivered, batches, and listeners that fail.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "core/model_events.h"

namespace zor {
namespace {

TEST(ModelEvents, EachChangeBumpsTheRevisionAndReachesEveryListener) {
  ModelEvents ev;
  EXPECT_EQ(ev.Revision(), 0u);
  std::vector<uint64_t> a, b;
  const auto ta = ev.Subscribe([&](uint64_t r) { a.push_back(r); });
  const auto tb = ev.Subscribe([&](uint64_t r) { b.push_back(r); });
  EXPECT_NE(ta, tb);
  EXPECT_NE(ta, 0u);
  ev.Changed();
  ev.Changed();
  EXPECT_EQ(ev.Revision(), 2u);
  EXPECT_EQ(a, (std::vector<uint64_t>{1, 2}));
  EXPECT_EQ(b, a);
  ev.Unsubscribe(ta);
  ev.Unsubscribe(ta);    // spent token: nothing
  ev.Unsubscribe(999);   // unknown token: nothing
  ev.Changed();
  EXPECT_EQ(a.size(), 2u);
  EXPECT_EQ(b, (std::vector<uint64_t>{1, 2, 3}));
  EXPECT_EQ(ev.ListenerCount(), 1);
}

TEST(ModelEvents, ListenersMayUnsubscribeAndSubscribeDuringANotice) {
  ModelEvents ev;
  std::vector<char> calls;
  ModelEvents::Token self = 0, later = 0, added = 0;
  // The first listener removes itself and the third; the third is not called
  // in that round. The second adds a listener that first hears the next change.
  self = ev.Subscribe([&](uint64_t) {
    calls.push_back('1');
    ev.Unsubscribe(self);
    ev.Unsubscribe(later);
  });
  ev.Subscribe([&](uint64_t) {
    calls.push_back('2');
    if (added == 0) added = ev.Subscribe([&](uint64_t) { calls.push_back('n'); });
  });
  later = ev.Subscribe([&](uint64_t) { calls.push_back('3'); });
  ev.Changed();
  EXPECT_EQ(std::string(calls.begin(), calls.end()), "12");
  calls.clear();
  ev.Changed();
  EXPECT_EQ(std::string(calls.begin(), calls.end()), "2n");
  EXPECT_EQ(ev.ListenerCount(), 2);
}

TEST(ModelEvents, AChangeMadeByAListenerIsDeliveredAfterTheRound) {
  ModelEvents ev;
  std::vector<uint64_t> first, second;
  ev.Subscribe([&](uint64_t r) {
    first.push_back(r);
    if (r == 1) ev.Changed();  // a view that normalises the model once
  });
  ev.Subscribe([&](uint64_t r) { second.push_back(r); });
  ev.Changed();
  // No listener is re-entered; both hear the latest revision in a second round.
  EXPECT_EQ(first, (std::vector<uint64_t>{1, 2}));
  EXPECT_EQ(second, (std::vector<uint64_t>{2, 2}));
}

TEST(ModelEvents, BatchesHoldTheNoticesButNotTheRevision) {
  ModelEvents ev;
  std::vector<uint64_t> heard;
  ModelEvents::Subscription sub(ev, [&](uint64_t r) { heard.push_back(r); });
  {
    ModelEvents::Batch outer(ev);
    ev.Changed();
    {
      ModelEvents::Batch inner(ev);
      ev.Changed();
    }
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(ev.Revision(), 2u);  // a cache keyed on it sees every change
    ev.Changed();
  }
  EXPECT_EQ(heard, (std::vector<uint64_t>{3}));
  { ModelEvents::Batch idle(ev); }  // nothing changed: no notice
  EXPECT_EQ(heard.size(), 1u);
  // A change scope records its change on every way out, an exception included.
  try {
    ModelEvents::ChangeScope scope(ev);
    ev.Changed();
    throw std::runtime_error("left early");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(ev.Revision(), 5u);
  EXPECT_EQ(heard, (std::vector<uint64_t>{3, 5}));
  // The subscription ends with its owner (and with Reset, once).
  ModelEvents::Subscription moved = std::move(sub);
  EXPECT_FALSE(sub.Active());
  moved.Reset();
  moved.Reset();
  EXPECT_EQ(ev.ListenerCount(), 0);
}

TEST(ModelEvents, AFailingListenerDoesNotSilenceTheOthers) {
  ModelEvents ev;
  int heard = 0;
  ev.Subscribe([](uint64_t) { throw std::runtime_error("view broke"); });
  ev.Subscribe([&](uint64_t) { ++heard; });
  EXPECT_THROW(ev.Changed(), std::runtime_error);
  EXPECT_EQ(heard, 1);
  // The next change is delivered again; a batch cannot pass the fault on.
  EXPECT_THROW(ev.Changed(), std::runtime_error);
  EXPECT_EQ(heard, 2);
  {
    ModelEvents::Batch batch(ev);
    ev.Changed();
  }
  EXPECT_EQ(heard, 3);
}

}  // namespace
}  // namespace zor
