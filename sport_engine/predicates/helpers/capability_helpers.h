#pragma once

#include "sport_engine/predicates/domain_helper.h"

namespace zavro {

/// "score_tied" [capability id]: whether every entry of that read model's `values` is equal.
class ScoreTied : public DomainHelper
{
public:
    const std::string &name() const override;
    nlohmann::ordered_json evaluate(const RawOperands &args,
                                    const EvaluationContext &context) const override;
};

/// "current_party" []: the `current` text of the read model with the id "possession", or null.
class CurrentParty : public DomainHelper
{
public:
    const std::string &name() const override;
    nlohmann::ordered_json evaluate(const RawOperands &args,
                                    const EvaluationContext &context) const override;
};

/// "phase_terminated" [phase ref]: whether the "phase_tree" read model's `phases` entry for that
/// ref is terminated.
class PhaseTerminated : public DomainHelper
{
public:
    const std::string &name() const override;
    nlohmann::ordered_json evaluate(const RawOperands &args,
                                    const EvaluationContext &context) const override;
};

/// "capability_terminated" [capability id]: whether that read model's `terminated` is true.
class CapabilityTerminated : public DomainHelper
{
public:
    const std::string &name() const override;
    nlohmann::ordered_json evaluate(const RawOperands &args,
                                    const EvaluationContext &context) const override;
};

} // namespace zavro
