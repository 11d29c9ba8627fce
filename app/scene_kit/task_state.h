#pragma once
#include <climits>

namespace scene {

// The state triple of a screen task. A requested state becomes current at
// the next Advance, so a change takes effect in the next update.
struct TaskState {
    int current = 0;
    int requested = 0;
    int frames = -1;

    void Advance() {
        if (requested != current) {
            current = requested;
            frames = -1;
        }
        if (frames < INT_MAX) ++frames;
    }
    bool IsFirstFrame() const { return frames == 0; }
};

}  // namespace scene
