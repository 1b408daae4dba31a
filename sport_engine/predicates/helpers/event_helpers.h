#pragma once

#include "sport_engine/predicates/domain_helper.h"

namespace zavro {

/// "event_seen" [event type]: whether any action of the context has that event type.
class EventSeen : public DomainHelper
{
public:
    const std::string &name() const override;
    nlohmann::ordered_json evaluate(const RawOperands &args,
                                    const EvaluationContext &context) const override;
};

/// "event_count_of_type" [event type]: how many actions of the context have that event type.
class EventCountOfType : public DomainHelper
{
public:
    const std::string &name() const override;
    nlohmann::ordered_json evaluate(const RawOperands &args,
                                    const EvaluationContext &context) const override;
};

/// "event_seen_in_phase" [event type, phase ref]: whether one action has both.
class EventSeenInPhase : public DomainHelper
{
public:
    const std::string &name() const override;
    nlohmann::ordered_json evaluate(const RawOperands &args,
                                    const EvaluationContext &context) const override;
};

} // namespace zavro
