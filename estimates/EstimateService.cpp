/*
 * Turns a request's bytes into hand-over state, and an estimate's lines into the answer's bytes.
 * takeRequest opens, ends or refuses the hand-over; buildEstimateAnswer walks the lines through
 * one of two collectors into an EWSRecordList, and makeAnswer puts the header in front. The
 * hand-over must still be open while the answer is built. Headings are kept in the shared state,
 * apart from the list, so they can outlast one answer.
 */
#include "estimates/EstimateService.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "estimates/Estimate.h"
#include "estimates/EstimateSetup.h"

namespace kez {

namespace {

constexpr std::size_t kMaxTextLength = kServiceTextSize - 1;

float toFloat(const Decimal& value) { return std::strtof(value.fixedText(6).c_str(), nullptr); }

// Kind 1 carries quantities as 16-bit whole numbers: 2.75 becomes 2 and 40000 becomes 32767.
// Clamping precedes the cast because converting an out-of-range double is undefined.
std::int16_t wholePart(const Decimal& value)
{
    double whole = std::trunc(std::strtod(value.fixedText(6).c_str(), nullptr));
    return static_cast<std::int16_t>(std::clamp(whole, -32768.0, 32767.0));
}

std::string cut(std::string text)
{
    if (text.size() > kMaxTextLength)
        text.resize(kMaxTextLength);
    return text;
}

std::string itemTypeOf(const EstimateNode& line, bool printPartNumbers)
{
    switch (line.kind()) {
    case EstimateNode::PartKind:
        if (line.taxClass() == EstimateNode::LaborTaxed)
            return "Flat Rate";
        if (printPartNumbers && !line.partNumber().empty())
            return line.partNumber();
        return line.taxClass() == EstimateNode::Untaxed ? "Non-Taxable" : "Part";
    case EstimateNode::LaborKind: return line.rateText();  // any other choice: labor rate 1
    default: return "Percentage";
    }
}

bool isFlatRate(const EstimateNode& line)
{
    return line.kind() == EstimateNode::PartKind && line.taxClass() == EstimateNode::LaborTaxed;
}

int lineClassOf(const EstimateNode& line, int kind)
{
    switch (line.kind()) {
    // Flat-rate parts count as parts (1) in kind 1, but with labor (0) in kinds 2 and 3.
    case EstimateNode::PartKind: return kind == 1 || !isFlatRate(line) ? 1 : 0;
    case EstimateNode::PartsPercentKind: return 1;
    default: return 0;
    }
}

// Levels 0 to `last` of the stack joined by ": ".
std::string joinedPath(const HeadingStack& stack, int last)
{
    std::string path;
    for (int level = 0; level <= last; ++level) {
        if (!path.empty())
            path += ": ";
        path += stack.texts[static_cast<std::size_t>(level)];
    }
    return path;
}

}  // namespace

EstimateRequest readEstimateRequest(const void* data, std::size_t size)
{
    EstimateRequest request;
    if (!data || size < 8)
        return request;
    std::int32_t words[4] = {};
    // Only whole words are taken: 14 bytes give three, so the path flag keeps its default.
    std::size_t count = std::min<std::size_t>(size, 16) / 4;
    std::memcpy(words, data, count * 4);
    request.readable = true;
    request.id = words[0];
    request.mode = words[1];
    if (count > 2)
        request.vehicleId = words[2];
    if (count > 3)
        request.pathFlag = (words[3] & 0xFF) != 0;
    if (request.vehicleId == 0 && (size <= 16 || size == 32)) {
        request.noVehicle = true;
        if (size == 32)
            request.pathFlag = true;
    }
    // Mode 4 sets this even if a vehicle id was sent, so takeRequest leaves vehicleGiven false and
    // the answer is of kind 2.
    if (request.mode == 4)
        request.noVehicle = true;
    return request;
}

bool EstimateServiceState::beginHandOver()
{
    if (handOverOpen)
        return false;
    handOverOpen = true;
    handOverPending = true;
    return true;
}

void EstimateServiceState::endHandOver(std::int32_t newState)
{
    // makeAnswer reads the state and the stored id, and returns nothing once the hand-over is
    // closed. The state is therefore set before the advise, and the closing follows it.
    state = newState;
    if (postAdvise)
        postAdvise();
    handOverOpen = false;
    storedRequestId = 0;
}

EstimateServiceState::Outcome EstimateServiceState::takeRequest(const EstimateRequest& request)
{
    if (!request.readable)
        return Outcome::NotProcessed;
    noVehicle = request.noVehicle;
    if (request.mode == 1 || request.mode == 3) {
        // An end request must name the open hand-over, so a late one for another id cannot close
        // it.
        if (!handOverOpen || request.id != storedRequestId)
            return Outcome::NotProcessed;
        handOverOpen = false;
        storedRequestId = 0;
        return Outcome::Ended;
    }
    if (request.mode != 0 && request.mode != 2 && request.mode != 4)
        return Outcome::NotProcessed;
    // A refusal leaves the open hand-over and its stored id as they are. State 2 and the refused
    // id make makeAnswer send a bare status.
    if (!beginHandOver()) {
        refusedRequestId = request.id;
        state = 2;
        if (postAdvise)
            postAdvise();
        return Outcome::Refused;
    }
    storedRequestId = request.id;
    pathFlag = request.pathFlag;
    answerKind = request.mode == 0 ? 1 : 2;
    vehicleGiven = request.vehicleId != 0 && !request.noVehicle;
    keepCurrentEstimate = false;
    return Outcome::Opened;
}

int EstimateServiceState::currentAnswerKind() const
{
    if (vehicleGiven)
        return 3;
    return answerKind == 2 ? 2 : 1;
}

EstimateServiceState& estimateServiceState()
{
    static EstimateServiceState state;
    return state;
}

// Holds the state by reference, so the state must outlive the list.
EWSRecordList::EWSRecordList(int kind, const EstimateServiceState& state, bool printPartNumbers,
                             std::string vehicleText)
    : kind_(kind), state_(state), printPartNumbers_(printPartNumbers),
      vehicleText_(std::move(vehicleText))
{
}

// Copies the record's bytes as they lie in memory, so Record must be trivially copyable and its
// layout is part of the answer's format. count_ grows in step because the header reports it.
template <class Record>
void EWSRecordList::append(const Record& record)
{
    const char* bytes = reinterpret_cast<const char*>(&record);
    records_.insert(records_.end(), bytes, bytes + sizeof record);
    ++count_;
}

void EWSRecordList::addLine(const EstimateNode& line, const std::string& description,
                            bool withPath)
{
    const std::string itemType = itemTypeOf(line, printPartNumbers_);
    const float extended = toFloat(Decimal::parse(line.totalText()));
    float amount = 0;
    switch (line.kind()) {
    case EstimateNode::PartKind:
        amount = toFloat(withPath ? line.listPriceValue() : line.priceValue());
        break;
    case EstimateNode::LaborKind: amount = toFloat(line.hoursValue()); break;
    default: amount = toFloat(line.percentValue()); break;
    }
    if (kind_ == 1) {
        EWSDataRec record{};
        putServiceText(record.vehicle, sizeof record.vehicle, vehicleText_);
        putServiceText(record.description, sizeof record.description, cut(description));
        record.lineClass = lineClassOf(line, kind_);
        putServiceText(record.itemType, sizeof record.itemType, itemType);
        record.quantity = wholePart(line.quantityValue());
        record.amount = amount;
        record.extended = extended;
        return append(record);
    }
    // The kind 2 record is the first member of the kind 3 one, so both are filled through fields
    // and only the piece appended differs: 788 or 792 bytes.
    EWSDataRec3 record{};
    EWSDataRec2& fields = record.line;
    fields.version = static_cast<std::int16_t>(kind_);
    fields.size = static_cast<std::int16_t>(kind_ == 3 ? sizeof(EWSDataRec3) : sizeof(EWSDataRec2));
    putServiceText(fields.vehicle, sizeof fields.vehicle, vehicleText_);
    putServiceText(fields.description, sizeof fields.description, cut(description));
    fields.lineClass = lineClassOf(line, kind_);
    putServiceText(fields.itemType, sizeof fields.itemType, itemType);
    fields.quantity = toFloat(line.quantityValue());
    fields.amount = amount;
    fields.extended = extended;
    const bool byPartNumber = line.kind() == EstimateNode::PartKind && !line.partNumber().empty() &&
                              itemType == line.partNumber();
    const std::int32_t item = line.catalogItem();
    // A part shown by its number becomes class 3 if its catalog item qualifies: kind 2 takes any
    // item but 0, kind 3 takes 0 but no negative one.
    if (withPath && byPartNumber && state_.vehicleGiven && (kind_ == 2 ? item != 0 : item >= 0)) {
        fields.lineClass = 3;
        record.itemNumber = item;
    }
    if (kind_ == 3)
        append(record);
    else
        append(fields);
}

void EWSRecordList::addHeading(const std::string& description)
{
    // Fields not set here stay zero, so a heading carries no vehicle, item type or amounts.
    EWSDataRec3 record{};
    EWSDataRec2& fields = record.line;
    fields.version = static_cast<std::int16_t>(kind_);
    fields.size = static_cast<std::int16_t>(kind_ == 3 ? sizeof(EWSDataRec3) : sizeof(EWSDataRec2));
    fields.lineClass = 2;
    putServiceText(fields.description, sizeof fields.description, cut(description));
    if (kind_ == 3)
        append(record);
    else
        append(fields);
}

void collectLine(EWSRecordList& list, EstimateServiceState& state, EstimateNode* line, int depth)
{
    // The closing call without a line does nothing here, so the last heading stays in the state
    // for the next answer of this kind.
    if (!line || line->kind() > EstimateNode::SubtotalPercentKind)
        return;
    std::string& heading = state.headings[static_cast<std::size_t>(list.kind())];
    if (line->kind() == EstimateNode::NoteKind) {
        heading = cut(line->displayText());
        return;
    }
    list.addLine(*line, depth == 0 ? line->displayText() : heading + ": " + line->displayText(),
                 false);
}

void collectLineWithPath(EWSRecordList& list, EstimateServiceState& state, EstimateNode* line,
                         int depth)
{
    HeadingStack& stack = state.stacks[static_cast<std::size_t>(list.kind())];
    // At the end of the walk a last heading that no line followed is reported, and the stack is
    // reset so the next answer starts without old headings.
    if (!line) {
        if (!stack.reported)
            list.addHeading(joinedPath(stack, stack.level));
        stack = HeadingStack{};
        return;
    }
    // Levels past the last share it.
    const int d = std::clamp(depth, 0, HeadingStack::kLevels - 1);
    // Going back up must drop the deeper headings, or a later line would be described by headings
    // of a finished branch.
    for (int level = d + 1; level < HeadingStack::kLevels; ++level)
        stack.texts[static_cast<std::size_t>(level)].clear();
    if (line->kind() > EstimateNode::SubtotalPercentKind)
        return;
    if (line->kind() == EstimateNode::NoteKind) {
        // A new heading at the same depth shows that the previous one stayed without lines. Its
        // path is joined before its text is overwritten below. Clamped depths are left out, as
        // they share the last level.
        if (stack.level == d && !stack.reported && depth == d)
            list.addHeading(joinedPath(stack, d));
        stack.texts[static_cast<std::size_t>(d)] = line->displayText();
        stack.level = d;
        stack.reported = false;
        return;
    }
    // The path ends one level above the line: with "Brakes" at 0 and "Front" at 1, a line "Pads"
    // at depth 2 becomes "Brakes: Front: Pads". At depth 0 the path is empty.
    std::string description = joinedPath(stack, std::min(depth, HeadingStack::kLevels) - 1);
    if (!description.empty())
        description += ": ";
    description += line->displayText();
    stack.level = d;
    list.addLine(*line, description, true);
    stack.reported = true;
}

std::vector<char> EWSRecordList::makeAnswer(Estimate& estimate) const
{
    std::vector<char> answer;
    if (!state_.handOverOpen)
        return answer;
    if (state_.state == 1 || state_.state == 2) {
        // A cancel reports the cancelled hand-over, a refusal the refused request.
        EWSStatus status{state_.state == 2 ? state_.refusedRequestId : state_.storedRequestId,
                         state_.state};
        answer.resize(sizeof status);
        std::memcpy(answer.data(), &status, sizeof status);
        return answer;
    }
    // Serves both header types, which share these member names but differ in size. The customer
    // part must be filled before the call, as the header's bytes are copied here.
    auto fill = [&](auto& header) {
        header.requestId = state_.storedRequestId;
        header.state = state_.state;
        fillEstimateTotals(estimate, header.totals);
        header.recordCount = count_;
        answer.resize(sizeof header + records_.size());
        std::memcpy(answer.data(), &header, sizeof header);
        std::copy(records_.begin(), records_.end(),
                  answer.begin() + static_cast<std::ptrdiff_t>(sizeof header));
    };
    if (kind_ == 1) {
        EWSHeader header{};
        fillCustomerBlock(estimate, header.customer);
        fill(header);
    } else {
        EWSHeader2 header{};
        fillCustomerRecord(estimate, header.customer);
        fill(header);
    }
    return answer;
}

std::vector<char> buildEstimateAnswer(Estimate& estimate, EstimateServiceState& state,
                                      const EstimateSetup& setup)
{
    const int kind = state.currentAnswerKind();
    if (kind != 1)
        estimate.totals().compute();
    EWSRecordList list(kind, state, setup.printPartNumbers() != 0, estimate.info().vehicleText());
    // Kind 1 ignores the path flag, so heading records occur only in kinds 2 and 3.
    const bool withPath = kind != 1 && state.pathFlag;
    estimate.walkLines([&](EstimateNode* line, int depth) {
        if (withPath)
            collectLineWithPath(list, state, line, depth);
        else
            collectLine(list, state, line, depth);
    });
    return list.makeAnswer(estimate);
}

}  // namespace kez
