/*
 * Forwards each change notice of a ModelEvents as a Qt signal, through a subscription member.
 */
#include "core/ui/model_signals.h"

namespace zor {

ModelSignals::ModelSignals(ModelEvents& events, QObject* parent)
    : QObject(parent),
      events_(events),
      subscription_(events, [this](uint64_t revision) { emit changed(static_cast<quint64>(revision)); }) {}

ModelSignals::~ModelSignals() = default;

}  // namespace zor
