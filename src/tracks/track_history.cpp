#include "tracks/track_history.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <memory>

namespace pexaro {

namespace {

bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

bool SameNode(const CameraNode& a, const CameraNode& b) {
    return a.number == b.number && SameBits(a.position.x, b.position.x) && SameBits(a.position.y, b.position.y) &&
           SameBits(a.position.z, b.position.z) && SameBits(a.orientation.x, b.orientation.x) &&
           SameBits(a.orientation.y, b.orientation.y) && SameBits(a.orientation.z, b.orientation.z) &&
           SameBits(a.orientation.w, b.orientation.w) && SameBits(a.fov, b.fov) && SameBits(a.time, b.time) &&
           SameBits(a.gameSpeed, b.gameSpeed) && a.ease == b.ease;
}

using Run = SharedNodes::Run;

// Calls `visit` with the part of each run that lies in nodes [from, to) of `runs`.
template <typename Visit>
void ForEachRun(const std::vector<Run>& runs, size_t from, size_t to, Visit visit) {
    size_t at = 0;
    for (const Run& run : runs) {
        if (at >= to) break;
        const size_t low = std::max(from, at), high = std::min(to, at + run.size());
        if (low < high) {
            visit(Run{run.block, run.begin + static_cast<uint32_t>(low - at),
                      run.begin + static_cast<uint32_t>(high - at)});
        }
        at += run.size();
    }
}

void Merge(std::vector<Run>& runs) {
    while (runs.size() > SharedNodes::kMaxRuns) {
        size_t pick = 0;
        for (size_t i = 1; i + 1 < runs.size(); ++i)
            if (runs[i].size() + runs[i + 1].size() < runs[pick].size() + runs[pick + 1].size()) pick = i;
        const Run& a = runs[pick];
        const Run& b = runs[pick + 1];
        Run merged{a.block, a.begin, b.end};
        if (a.block != b.block || a.end != b.begin) {
            auto block = std::make_shared<SharedNodes::Block>();
            block->reserve(a.size() + b.size());
            block->insert(block->end(), a.block->begin() + a.begin, a.block->begin() + a.end);
            block->insert(block->end(), b.block->begin() + b.begin, b.block->begin() + b.end);
            merged = Run{std::move(block), 0, static_cast<uint32_t>(a.size() + b.size())};
        }
        runs[pick] = std::move(merged);
        runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(pick) + 1);
    }
}

size_t BlockBytes(const SharedNodes::Block& block) { return sizeof block + block.capacity() * sizeof(CameraNode); }

// A step's own memory, its node blocks left out.
size_t StepBytes(const TracksCopy& copy) {
    size_t bytes = sizeof copy + copy.tracks.capacity() * sizeof(TrackCopy);
    for (const TrackCopy& track : copy.tracks) {
        bytes += track.nodes.runs().capacity() * sizeof(Run);
        if (track.name.capacity() > sizeof track.name) bytes += track.name.capacity() + 1;
    }
    return bytes;
}

// A step enters or leaves the undo or redo list: its memory is counted, and each of its blocks
// once, while any step there uses it.
void Hold(TrackHistory& history, const TracksCopy& step) {
    history.bytes += StepBytes(step);
    for (const TrackCopy& track : step.tracks)
        for (const Run& run : track.nodes.runs())
            if (history.blockUses[run.block.get()]++ == 0) history.bytes += BlockBytes(*run.block);
}
void Release(TrackHistory& history, const TracksCopy& step) {
    history.bytes -= StepBytes(step);
    for (const TrackCopy& track : step.tracks) {
        for (const Run& run : track.nodes.runs()) {
            const auto it = history.blockUses.find(run.block.get());
            if (--it->second > 0) continue;
            history.bytes -= BlockBytes(*run.block);
            history.blockUses.erase(it);
        }
    }
}

void DropOldest(TrackHistory& history) {
    while (!history.undo.empty() &&
           (history.undo.size() > kMaxHistorySteps || (history.bytes > kMaxHistoryBytes && history.undo.size() > 1))) {
        Release(history, history.undo.front());
        history.undo.pop_front();
    }
}

// Brings a track that holds `has` to `want`: only the nodes between what the two share at the
// front and at the back are made again.
void RestoreTrack(CameraTrack& track, const TrackCopy& has, const TrackCopy& want) {
    track.name = want.name;
    track.mode = want.mode;
    track.nodeCounter = want.nodeCounter;
    track.motion = want.motion;
    track.saved = want.saved;
    auto& nodes = track.nodes;
    SharedNodes::Common common{};
    if (nodes.size() == has.nodes.size()) common = has.nodes.SharedWith(want.nodes);
    std::vector<std::unique_ptr<CameraNode>> middle;
    middle.reserve(want.nodes.size() - common.front - common.back);
    ForEachRun(want.nodes.runs(), common.front, want.nodes.size() - common.back, [&middle](const Run& run) {
        for (uint32_t k = run.begin; k < run.end; ++k) middle.push_back(std::make_unique<CameraNode>((*run.block)[k]));
    });
    nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(common.front),
                nodes.end() - static_cast<std::ptrdiff_t>(common.back));
    nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(common.front), std::make_move_iterator(middle.begin()),
                 std::make_move_iterator(middle.end()));
    if (!middle.empty() || common.front + common.back != has.nodes.size()) track.noteNodes(common.front, common.back);
}

}  // namespace

TrackHistory::TrackHistory() { latest = CopyTracks(TrackPlayer{}); }

SharedNodes::SharedNodes(const std::vector<std::unique_ptr<CameraNode>>& nodes) {
    if (nodes.empty()) return;
    auto block = std::make_shared<Block>();
    block->reserve(nodes.size());
    for (const auto& node : nodes) block->push_back(*node);
    parts.push_back(Run{std::move(block), 0, static_cast<uint32_t>(nodes.size())});
    count = nodes.size();
}

const CameraNode& SharedNodes::operator[](size_t index) const {
    for (const Run& run : parts) {
        if (index < run.size()) return (*run.block)[run.begin + index];
        index -= run.size();
    }
    return parts.at(parts.size()).block->front();  // past the end: throws, as vector::at does
}

SharedNodes::Iterator SharedNodes::begin() const {
    return parts.empty() ? end() : Iterator(parts.data(), parts.data() + parts.size(), parts.front().begin);
}

SharedNodes::Iterator SharedNodes::end() const {
    return Iterator(parts.data() + parts.size(), parts.data() + parts.size(), 0);
}

SharedNodes::Common SharedNodes::CommonWith(const std::vector<std::unique_ptr<CameraNode>>& nodes, Common known) const {
    const size_t n = nodes.size(), most = std::min(count, n);
    Common common;
    common.front = std::min(known.front, most);
    const size_t knownBack = std::min(known.back, most - common.front);
    // In lists of one length the known back agrees too: reaching it, the front is all of them.
    const size_t agreedFrom = count == n ? n - knownBack : SIZE_MAX;
    size_t at = 0;  // nodes in the runs before this one
    bool differs = false;
    for (const Run& run : parts) {
        if (differs) break;
        if (at + run.size() <= common.front) {
            at += run.size();
            continue;
        }
        const CameraNode* node = run.block->data() + run.begin;
        for (size_t k = common.front - at; k < run.size(); ++k) {
            if (common.front == agreedFrom) {
                common.front = n;
                differs = true;
                break;
            }
            differs = common.front == n || !SameNode(node[k], *nodes[common.front]);
            if (differs) break;
            ++common.front;
        }
        at += run.size();
    }
    const size_t mostBack = most - std::min(common.front, most);
    common.back = std::min(knownBack, mostBack);
    size_t skip = common.back;  // nodes from the end already known
    for (auto run = parts.rbegin(); run != parts.rend() && common.back < mostBack; ++run) {
        if (skip >= run->size()) {
            skip -= run->size();
            continue;
        }
        for (uint32_t k = run->end - static_cast<uint32_t>(skip); k-- > run->begin && common.back < mostBack;
             ++common.back)
            if (!SameNode((*run->block)[k], *nodes[n - 1 - common.back])) return common;
        skip = 0;
    }
    return common;
}

SharedNodes::Common SharedNodes::CommonWith(const std::vector<std::unique_ptr<CameraNode>>& nodes) const {
    return CommonWith(nodes, Common{});
}

SharedNodes::Common SharedNodes::SharedWith(const SharedNodes& other) const {
    // How many nodes from one end both lists take from the same places of the same blocks.
    const auto walk = [](const std::vector<Run>& a, const std::vector<Run>& b, bool fromBack, size_t most) {
        size_t same = 0, ia = 0, ib = 0, offA = 0, offB = 0;  // runs, and nodes into them, from that end
        while (ia < a.size() && ib < b.size() && same < most) {
            const Run& ra = fromBack ? a[a.size() - 1 - ia] : a[ia];
            const Run& rb = fromBack ? b[b.size() - 1 - ib] : b[ib];
            const size_t placeA = fromBack ? ra.end - 1 - offA : ra.begin + offA;
            const size_t placeB = fromBack ? rb.end - 1 - offB : rb.begin + offB;
            if (ra.block != rb.block || placeA != placeB) break;
            const size_t step = std::min({ra.size() - offA, rb.size() - offB, most - same});
            same += step;
            offA += step;
            offB += step;
            if (offA == ra.size()) ++ia, offA = 0;
            if (offB == rb.size()) ++ib, offB = 0;
        }
        return same;
    };
    Common common;
    const size_t most = std::min(count, other.count);
    common.front = walk(parts, other.parts, false, most);
    common.back = walk(parts, other.parts, true, most - common.front);
    return common;
}

SharedNodes SharedNodes::Edited(const std::vector<std::unique_ptr<CameraNode>>& nodes, Common common) const {
    SharedNodes out;
    out.count = nodes.size();
    const auto keep = [&out](const Run& run) { out.parts.push_back(run); };
    ForEachRun(parts, 0, common.front, keep);
    const size_t changedEnd = nodes.size() - common.back;
    if (changedEnd > common.front) {
        auto block = std::make_shared<Block>();
        block->reserve(changedEnd - common.front);
        for (size_t i = common.front; i < changedEnd; ++i) block->push_back(*nodes[i]);
        out.parts.push_back(Run{std::move(block), 0, static_cast<uint32_t>(changedEnd - common.front)});
    }
    ForEachRun(parts, count - common.back, count, keep);
    Merge(out.parts);
    return out;
}

TrackCopy CopyTrack(const CameraTrack& track) {
    TrackCopy out;
    out.name = track.name;
    out.mode = track.mode;
    out.nodeCounter = track.nodeCounter;
    out.motion = track.motion;
    out.nodes = SharedNodes(track.nodes);
    out.mark = track.edits.mark();
    out.saved = track.saved;
    return out;
}

std::unique_ptr<CameraTrack> TrackFromCopy(const TrackCopy& copy) {
    auto track = std::make_unique<CameraTrack>();
    track->name = copy.name;
    track->mode = copy.mode;
    track->nodeCounter = copy.nodeCounter;
    track->motion = copy.motion;
    track->saved = copy.saved;
    track->nodes.reserve(copy.nodes.size());
    for (const CameraNode& node : copy.nodes) track->nodes.push_back(std::make_unique<CameraNode>(node));
    return track;
}

TracksCopy CopyTracks(const TrackPlayer& player) {
    TracksCopy copy;
    copy.currentTrack = player.currentTrack;
    copy.nameCounter = player.nameCounter;
    copy.tracks.reserve(player.tracks.size());
    for (const auto& track : player.tracks) copy.tracks.push_back(CopyTrack(*track));
    return copy;
}

size_t CountHistoryBytes(const TrackHistory& history) {
    TrackHistory count;
    count.bytes = 0;
    for (const auto* steps : {&history.undo, &history.redo})
        for (const TracksCopy& step : *steps) Hold(count, step);
    return count.bytes;
}

bool RecordTrackEdit(TrackHistory& history, const TrackPlayer& player) {
    const TracksCopy& latest = history.latest;
    const auto& tracks = player.tracks;
    // What each track has in common with its last copy; kept between calls, so that the walk
    // most calls end with allocates nothing.
    static std::vector<SharedNodes::Common> common;
    common.clear();
    bool changed = latest.nameCounter != player.nameCounter || latest.tracks.size() != tracks.size();
    for (size_t i = 0; i < tracks.size() && i < latest.tracks.size(); ++i) {
        const TrackCopy& was = latest.tracks[i];
        const CameraTrack& now = *tracks[i];
        // Only the nodes the edits since the copy touched are compared.
        const NodeChange change = now.edits.since(was.mark);
        common.push_back(change.any ? was.nodes.CommonWith(now.nodes, {change.front, change.back})
                                    : SharedNodes::Common{now.nodes.size(), 0});
#ifndef NDEBUG
        // An edit that wrote to a node without reporting it shows here, in every debug run.
        const SharedNodes::Common full = was.nodes.CommonWith(now.nodes);
        assert(full.front == common.back().front && full.back == common.back().back &&
               "a node changed without CameraTrack::noteNodes");
#endif
        changed = changed || was.name != now.name || was.mode != now.mode || was.nodeCounter != now.nodeCounter ||
                  was.motion != now.motion || was.nodes.size() != now.nodes.size() ||
                  common.back().front != now.nodes.size();
    }
    if (!changed) {
        // Choosing another track is no step, but an undo returns to the one then current.
        history.latest.currentTrack = player.currentTrack;
        // The nodes are as copied: the next look starts from their present mark.
        for (size_t i = 0; i < tracks.size(); ++i) history.latest.tracks[i].mark = tracks[i]->edits.mark();
        return false;
    }
    TracksCopy next;
    next.currentTrack = player.currentTrack;
    next.nameCounter = player.nameCounter;
    next.tracks.reserve(tracks.size());
    for (size_t i = 0; i < tracks.size(); ++i) {
        const CameraTrack& now = *tracks[i];
        TrackCopy& copy = next.tracks.emplace_back();
        copy.name = now.name;
        copy.mode = now.mode;
        copy.nodeCounter = now.nodeCounter;
        copy.motion = now.motion;
        copy.nodes = i < common.size() ? latest.tracks[i].nodes.Edited(now.nodes, common[i]) : SharedNodes(now.nodes);
        copy.mark = now.edits.mark();
        copy.saved = now.saved;
    }
    Hold(history, history.latest);
    history.undo.push_back(std::move(history.latest));
    history.latest = std::move(next);
    for (const TracksCopy& step : history.redo) Release(history, step);
    history.redo.clear();
    DropOldest(history);
    ++history.revision;
    return true;
}

bool CanUndo(const TrackHistory& history, const TrackPlayer& player) {
    return !player.playing && !history.undo.empty();
}
bool CanRedo(const TrackHistory& history, const TrackPlayer& player) {
    return !player.playing && !history.redo.empty();
}

namespace {

// Moves one step from `from` to the tracks, and the tracks as they were onto `to`: an undo takes
// from the undo list and keeps what it replaced for redo, a redo the other way round.
bool StepHistory(TrackHistory& history, TrackPlayer& player, std::deque<TracksCopy>& from, std::deque<TracksCopy>& to) {
    // An edit not yet recorded (a field still being typed in) becomes a step of its own first.
    RecordTrackEdit(history, player);
    if (player.playing || from.empty()) return false;
    TracksCopy step = std::move(from.back());
    from.pop_back();
    history.latest.currentTrack = player.currentTrack;
    Hold(history, history.latest);
    Release(history, step);
    // The tracks hold `latest`: each is brought to the step by what the two do not share.
    auto& tracks = player.tracks;
    for (size_t i = 0; i < step.tracks.size(); ++i) {
        if (i >= tracks.size()) {
            tracks.push_back(TrackFromCopy(step.tracks[i]));
        } else if (i < history.latest.tracks.size()) {
            RestoreTrack(*tracks[i], history.latest.tracks[i], step.tracks[i]);
        } else {
            tracks[i] = TrackFromCopy(step.tracks[i]);
        }
    }
    while (tracks.size() > step.tracks.size()) tracks.pop_back();
    for (size_t i = 0; i < tracks.size(); ++i) step.tracks[i].mark = tracks[i]->edits.mark();
    player.nameCounter = step.nameCounter;
    player.currentTrack = step.currentTrack;
    if (player.currentTrack >= static_cast<int32_t>(tracks.size()))
        player.currentTrack = static_cast<int32_t>(tracks.size()) - 1;
    to.push_back(std::move(history.latest));
    history.latest = std::move(step);
    ++history.revision;
    return true;
}

}  // namespace

bool UndoTrackEdit(TrackHistory& history, TrackPlayer& tracks) {
    return StepHistory(history, tracks, history.undo, history.redo);
}
bool RedoTrackEdit(TrackHistory& history, TrackPlayer& tracks) {
    return StepHistory(history, tracks, history.redo, history.undo);
}

}  // namespace pexaro
