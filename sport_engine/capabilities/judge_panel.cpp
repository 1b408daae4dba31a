/*
 * Collects judges' scores by round and turns them into party totals and a decision. apply stores
 * accepted cards under `scores_by_round`, keyed by round and then by judge, and computes nothing
 * from them. readModel does the counting afresh on each call: partyTotals applies the configured
 * aggregation, and the decision comes from those totals or, for `ten_point_must`, from one vote
 * per judge. The helpers walk rounds, judges and parties in stored order, and that order settles
 * who is picked when a maximum is shared.
 */
#include "sport_engine/capabilities/judge_panel.h"

#include "sport_engine/capabilities/capability_args.h"
#include "sport_engine/capabilities/capability_values.h"
#include "sport_engine/capabilities/reducer_context.h"
#include "sport_engine/predicates/evaluation_context.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace zavro {

using Json = nlohmann::ordered_json;

namespace {

const char *const aggregations[] = {"sum", "average", "majority", "drop_high_low",
                                    "ten_point_must"};

// A sum that stays an integer while every addend is one, so integer cards total to integers.
struct Total
{
    std::int64_t integer = 0;
    double real = 0;
    bool isReal = false;

    // `value` must be a number, because reading any other JSON type as a double throws; the
    // callers test for this first.
    void add(const Json &value)
    {
        if (const auto number = integerOf(value); number && !isReal) {
            integer = saturatingAdd(integer, *number);
            return;
        }
        // The first non-integer moves the running sum into `real` once, and later addends stay
        // there even if they are integers: 9, 9.5 and 10 give 9, then 18.5, then 28.5.
        if (!isReal) {
            real = static_cast<double>(integer);
            isReal = true;
        }
        real += value.get<double>();
    }
    double asDouble() const { return isReal ? real : static_cast<double>(integer); }
    Json toJson() const { return isReal ? Json(real) : Json(integer); }
};

// A missing or non-numeric score compares as 0 instead of throwing.
double numberOf(const Json &value)
{
    return value.is_number() ? value.get<double>() : 0.0;
}

// The first key of the greatest value, in map order; null for an empty map.
Json firstMaximum(const Json &map)
{
    Json best;
    double bestValue = 0;
    for (const auto &[key, value] : map.items()) {
        if (best.is_null() || numberOf(value) > bestValue) {
            best = key;
            bestValue = numberOf(value);
        }
    }
    return best;
}

// True when all values are equal, not when just the top is shared: 2, 2 and 1 is no tie, and
// firstMaximum then picks the first 2. A map with fewer than two entries has nobody to tie with.
bool isTied(const Json &map)
{
    if (map.size() < 2)
        return false;
    const double first = numberOf(map.begin().value());
    // Iterating a JSON object with plain iterators yields its values, so the lambda never sees the
    // keys.
    return std::all_of(map.begin(), map.end(),
                       [first](const Json &value) { return numberOf(value) == first; });
}

std::vector<std::string> textEntries(const Json &list)
{
    std::vector<std::string> texts;
    if (!list.is_array())
        return texts;
    for (const auto &value : list) {
        if (value.is_string())
            texts.push_back(value.get<std::string>());
    }
    return texts;
}

// Every judge's map of scores, round by round.
template <typename Visit> void forEachJudgeEntry(const Json &rounds, Visit visit)
{
    // Rounds or cards that are not objects are skipped, so a damaged entry does not stop the
    // count.
    for (const auto &[round, judges] : rounds.items()) {
        if (!judges.is_object())
            continue;
        for (const auto &[judge, scores] : judges.items()) {
            if (scores.is_object())
                visit(judge, scores);
        }
    }
}

// Judge id -> party -> that judge's total over all rounds, judges in order of first score.
Json judgeTotals(const Json &rounds, const std::vector<std::string> &parties)
{
    Json totals = Json::object();
    // The map sorts by judge id, so `order` separately remembers when each judge first appeared.
    std::map<std::string, std::vector<Total>> sums;
    std::vector<std::string> order;
    forEachJudgeEntry(rounds, [&](const std::string &judge, const Json &scores) {
        // A new judge starts with one zero total per party, and a known judge's totals are left
        // alone. Any judge with a card thus gets an entry for all parties, which lets partyTotals
        // read them with `at`.
        auto [it, inserted] = sums.try_emplace(judge, parties.size());
        if (inserted)
            order.push_back(judge);
        for (std::size_t i = 0; i < parties.size(); ++i) {
            // Just the listed parties are looked up, so a score stored for anybody else has no
            // effect on the totals.
            if (const Json &score = fieldOf(scores, parties[i]); score.is_number())
                it->second[i].add(score);
        }
    });
    for (const auto &judge : order) {
        Json perParty = Json::object();
        for (std::size_t i = 0; i < parties.size(); ++i)
            perParty[parties[i]] = sums.at(judge)[i].toJson();
        totals[judge] = std::move(perParty);
    }
    return totals;
}

Json partyTotals(const Json &rounds, const std::vector<std::string> &parties,
                 const std::string &aggregation)
{
    Json totals = Json::object();
    if (aggregation == "majority") {
        // Under `majority` a total is the number of rounds won, not a sum of points. Each judge
        // votes for one party per round, and the party with the most votes takes the round.
        std::vector<std::int64_t> won(parties.size(), 0);
        for (const auto &[round, judges] : rounds.items()) {
            if (!judges.is_object())
                continue;
            std::vector<std::int64_t> votes(parties.size(), 0);
            for (const auto &[judge, scores] : judges.items()) {
                // Without parties there is no slot in `votes` to count into, so the card has to be
                // skipped before the index is used.
                if (!scores.is_object() || parties.empty())
                    continue;
                std::size_t best = 0;
                for (std::size_t i = 1; i < parties.size(); ++i) {
                    // A strict comparison leaves an evenly scored card with the party listed
                    // first.
                    if (numberOf(fieldOf(scores, parties[i])) >
                        numberOf(fieldOf(scores, parties[best])))
                        best = i;
                }
                ++votes[best];
            }
            // Only parties that received a vote take part in the round's count.
            Json voted = Json::object();
            for (std::size_t i = 0; i < parties.size(); ++i) {
                if (votes[i] > 0)
                    voted[parties[i]] = votes[i];
            }
            // Leaving out parties without votes matters here: votes of 2, 2 and 0 must read as a
            // tie, which the 0 would hide. A tied round is won by nobody.
            if (isTied(voted))
                continue;
            // If nobody voted, `voted` is empty and the winner is null, which equals no party id,
            // so no count goes up.
            const Json winner = firstMaximum(voted);
            for (std::size_t i = 0; i < parties.size(); ++i) {
                if (winner == parties[i])
                    ++won[i];
            }
        }
        for (std::size_t i = 0; i < parties.size(); ++i)
            totals[parties[i]] = won[i];
        return totals;
    }
    if (aggregation == "drop_high_low") {
        // The values dropped are judges' totals over all rounds, not single round scores.
        const Json byJudge = judgeTotals(rounds, parties);
        for (const auto &party : parties) {
            std::vector<Json> values;
            for (const auto &[judge, perParty] : byJudge.items())
                values.push_back(perParty.at(party));
            // One lowest and one highest value are removed, so judge totals of 27, 28, 28 and 30
            // leave 28 and 28, which add up to 56. With one or two judges nothing would remain, so
            // their values are all kept.
            if (values.size() > 2) {
                std::stable_sort(values.begin(), values.end(), [](const Json &a, const Json &b) {
                    return a.get<double>() < b.get<double>();
                });
                values.erase(values.begin());
                values.pop_back();
            }
            Total total;
            for (const auto &value : values)
                total.add(value);
            totals[party] = total.toJson();
        }
        return totals;
    }
    // What is left is `average` and plain sums; `ten_point_must` takes the sums too, as its
    // decision is made elsewhere.
    std::vector<Total> sums(parties.size());
    std::vector<std::int64_t> counts(parties.size(), 0);
    forEachJudgeEntry(rounds, [&](const std::string &, const Json &scores) {
        for (std::size_t i = 0; i < parties.size(); ++i) {
            if (const Json &score = fieldOf(scores, parties[i]); score.is_number()) {
                sums[i].add(score);
                ++counts[i];
            }
        }
    });
    for (std::size_t i = 0; i < parties.size(); ++i) {
        // The average divides by the number of scores the party received, not by judges or rounds:
        // 9 and 10 give 19 / 2 = 9.5. A party without scores gets 0, which avoids dividing by
        // zero.
        if (aggregation != "average")
            totals[parties[i]] = sums[i].toJson();
        else if (counts[i] == 0)
            totals[parties[i]] = 0;
        else
            totals[parties[i]] = sums[i].asDouble() / static_cast<double>(counts[i]);
    }
    return totals;
}

// Adds up each judge's card over all rounds and lets it cast one vote for the higher total. The
// votes, not the points, then decide the winner.
Json tenPointMustDecision(const Json &rounds, const std::vector<std::string> &parties)
{
    const Json byJudge = judgeTotals(rounds, parties);
    Json votes = Json::object();
    for (const auto &party : parties)
        votes[party] = 0;
    Json judgeVotes = Json::object();
    std::int64_t drawnCards = 0;
    for (const auto &[judge, perParty] : byJudge.items()) {
        // A level card votes for nobody but is still counted, because it later separates
        // `majority` from `split`.
        if (isTied(perParty)) {
            judgeVotes[judge] = nullptr;
            ++drawnCards;
            continue;
        }
        const Json vote = firstMaximum(perParty);
        judgeVotes[judge] = vote;
        // The vote is null when there are no parties, since the judge's map is then empty.
        if (vote.is_string())
            votes[vote.get<std::string>()] = votes[vote.get<std::string>()].get<std::int64_t>() + 1;
    }
    Json decision = Json::object();
    decision["winner"] = nullptr;
    // This has to come before the tie test: with no cards all votes are 0, which would otherwise
    // be reported as a draw.
    if (byJudge.empty()) {
        decision["kind"] = "pending";
    } else if (isTied(votes)) {
        decision["kind"] = "draw";
    } else {
        const Json winner = firstMaximum(votes);
        decision["winner"] = winner;
        const auto winnerVotes =
            winner.is_string() ? votes.at(winner.get<std::string>()).get<std::int64_t>() : 0;
        // With three judges, 3 votes are unanimous, 2 against 1 is split, and 2 with one level
        // card is a majority. One vote each and a level card never gets here, because 1 and 1 is a
        // draw.
        if (winnerVotes == static_cast<std::int64_t>(byJudge.size()))
            decision["kind"] = "unanimous";
        else
            decision["kind"] = drawnCards == 0 ? "split" : "majority";
    }
    decision["judge_votes"] = std::move(judgeVotes);
    return decision;
}

// The value of `key` in the arguments when present there, else in the action's metadata.
Json argOrMetadata(const Json &action, const Json &args, const std::string &key)
{
    // Null counts as absent, but any other value is returned even if its type is of no use, and
    // the metadata is then not tried.
    const Json &fromArgs = fieldOf(args, key);
    return fromArgs.is_null() ? fieldOf(fieldOf(action, "metadata"), key) : fromArgs;
}

// The first text of `key` among the arguments and the metadata.
Json textArgOrMetadata(const Json &action, const Json &args, const std::string &key)
{
    // Unlike argOrMetadata, an argument of the wrong type does not hide a text in the metadata.
    if (const Json &fromArgs = fieldOf(args, key); fromArgs.is_string())
        return fromArgs;
    return textOrNull(fieldOf(fieldOf(action, "metadata"), key));
}

std::int64_t roundOf(const Json &state, const Json &action, const Json &args)
{
    // With per_round off, all cards share round 1 whatever round the action names. Otherwise a
    // positive integer is taken from the arguments, then from the metadata, and 1 is the fallback.
    if (fieldOf(state, "per_round") == false)
        return 1;
    if (const auto round = integerOf(fieldOf(args, "round")); round && *round > 0)
        return *round;
    if (const auto round = integerOf(fieldOf(fieldOf(action, "metadata"), "round"));
        round && *round > 0)
        return *round;
    return 1;
}

} // namespace

const std::string &JudgePanel::type() const
{
    static const std::string name = "JudgePanel";
    return name;
}

Json JudgePanel::init(const Json &config, const ReducerContext &context) const
{
    const Json &judges = fieldOf(config, "judges");
    if (!judges.is_array() || judges.empty())
        throw std::invalid_argument("JudgePanel config: judges must be a non-empty array");
    for (const auto &judge : judges) {
        if (!judge.is_string() || judge.get_ref<const std::string &>().empty())
            throw std::invalid_argument(
                "JudgePanel config: every judge id must be a non-empty string");
    }
    // Checked here because partyTotals does not reject an unknown mode; it would add it up like
    // `sum`.
    const Json &aggregation = fieldOf(config, "aggregation");
    if (!aggregation.is_string() ||
        std::none_of(std::begin(aggregations), std::end(aggregations),
                     [&](const char *mode) { return aggregation == mode; }))
        throw std::invalid_argument("JudgePanel config: aggregation must be one of sum, average, "
                                    "majority, drop_high_low, ten_point_must");
    const Json &perRound = fieldOf(config, "per_round");
    if (!perRound.is_null() && !perRound.is_boolean())
        throw std::invalid_argument("JudgePanel config: per_round must be a boolean");
    const Json &scoreEvent = fieldOf(config, "score_event");
    Json state = Json::object();
    state["judges"] = judges;
    state["score_event"] = scoreEvent.is_string() ? scoreEvent : Json("JUDGE_SCORE");
    state["aggregation"] = aggregation;
    state["per_round"] = booleanOr(perRound, true);
    // The party ids are saved now because readModel receives the state without a context, and
    // their order decides shared maxima later.
    state["parties"] = partyIds(context.parties());
    state["scores_by_round"] = Json::object();
    return state;
}

Json JudgePanel::apply(const Json &state, const Json &action, const std::string &op,
                       const Json &args, const ReducerContext &) const
{
    if (op != "record_score" || !state.is_object())
        return state;
    const Json judge = textArgOrMetadata(action, args, "judge_id");
    const Json &judges = fieldOf(state, "judges");
    // A score from somebody who is not on the configured panel leaves the state as it is.
    if (!judge.is_string() || !judges.is_array() ||
        std::find(judges.begin(), judges.end(), judge) == judges.end())
        return state;
    Json scores = Json::object();
    const Json given = argOrMetadata(action, args, "scores");
    // An object of scores takes precedence over the single `party_id` and `score` pair. If it
    // holds no numbers, the pair is not tried and the action has no effect.
    if (given.is_object()) {
        for (const auto &[party, score] : given.items()) {
            if (score.is_number())
                scores[party] = score;
        }
    } else {
        const Json party = textArgOrMetadata(action, args, "party_id");
        const Json score = argOrMetadata(action, args, "score");
        if (party.is_string() && score.is_number())
            scores[party.get<std::string>()] = score;
    }
    if (scores.empty())
        return state;
    // JSON object keys are strings, so round 2 is stored under "2".
    const std::string round = std::to_string(roundOf(state, action, args));
    const Json &stored = fieldOf(state, "scores_by_round");
    Json rounds = stored.is_object() ? stored : Json::object();
    const Json &storedRound = fieldOf(rounds, round);
    Json roundScores = storedRound.is_object() ? storedRound : Json::object();
    // The judge's card for this round is replaced as a whole, not merged. Sending it again
    // corrects it without counting twice, but a party left out of the new card loses its earlier
    // score.
    roundScores[judge.get<std::string>()] = std::move(scores);
    rounds[round] = std::move(roundScores);
    Json next = state;
    next["scores_by_round"] = std::move(rounds);
    return next;
}

Json JudgePanel::readModel(const Json &state) const
{
    const Json &stored = fieldOf(state, "scores_by_round");
    const Json rounds = stored.is_object() ? stored : Json::object();
    const auto parties = textEntries(fieldOf(state, "parties"));
    const Json &mode = fieldOf(state, "aggregation");
    const std::string aggregation = mode.is_string() ? mode.get<std::string>() : "sum";
    Json totals = partyTotals(rounds, parties, aggregation);
    Json decision = Json::object();
    if (aggregation == "ten_point_must") {
        // The winner can have the lower total: cards of 10-9, 10-9 and 7-10 add up to 27-28, yet
        // the first party wins by two votes to one.
        decision = tenPointMustDecision(rounds, parties);
    } else if (isTied(totals)) {
        // Outside `ten_point_must`, the kind is either `draw` or `majority`, taken from the totals
        // alone.
        decision["winner"] = nullptr;
        decision["kind"] = "draw";
    } else {
        decision["winner"] = firstMaximum(totals);
        decision["kind"] = "majority";
    }
    Json model = Json::object();
    model["scores_by_round"] = rounds;
    model["totals"] = std::move(totals);
    model["decision"] = std::move(decision);
    return model;
}

Json JudgePanel::uiContribution() const
{
    return singleWidgetContribution("__default_judge_score_card", "JudgeScoreCard", R"({
        "scores_by_round": "capabilities.__self.scores_by_round",
        "totals": "capabilities.__self.totals",
        "decision": "capabilities.__self.decision"})");
}

} // namespace zavro
