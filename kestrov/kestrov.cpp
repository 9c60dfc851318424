// The C boundary: every export catches everything, and a handle is only
// used while it is one this library handed out and has not deleted, so a
// stale or foreign handle is ignored instead of followed.
#include "kestrov/kestrov.h"

#include "kestrov/filter.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

using kestrov::Filter;

struct LiveFilters {
    std::mutex lock;
    std::unordered_map<void *, std::unique_ptr<Filter>> byHandle;
};

LiveFilters &live()
{
    static LiveFilters filters;
    return filters;
}

// Runs action on the filter behind handle; 0 when there is none or the
// action fails or throws.
template <class Action>
int32_t withFilter(KestrovFilter handle, const char *name, Action action)
{
    if (!handle || !name)
        return 0;
    try {
        Filter *filter = nullptr;
        {
            std::lock_guard guard(live().lock);
            auto found = live().byHandle.find(handle);
            if (found == live().byHandle.end())
                return 0;
            filter = found->second.get();
        }
        return action(*filter) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // namespace

extern "C" {

int32_t initialize(void) { return 1; }

KestrovFilter createFilter(const char *name)
{
    if (!name)
        return nullptr;
    try {
        std::unique_ptr<Filter> filter = kestrov::makeFilter(name);
        if (!filter)
            return nullptr;
        void *handle = filter.get();
        std::lock_guard guard(live().lock);
        live().byHandle.emplace(handle, std::move(filter));
        return handle;
    } catch (...) {
        return nullptr;
    }
}

int32_t setParameterImage(KestrovFilter filter, const char *name, TFImage *image)
{
    return withFilter(filter, name, [&](Filter &f) { return f.setImage(name, image); });
}

int32_t setParameterInteger(KestrovFilter filter, const char *name, int64_t value)
{
    return withFilter(filter, name, [&](Filter &f) { return f.setInteger(name, value); });
}

int32_t setParameterFloat(KestrovFilter filter, const char *name, float value)
{
    return withFilter(filter, name, [&](Filter &f) { return f.setFloat(name, value); });
}

int32_t run(KestrovFilter filter)
{
    return withFilter(filter, "", [](Filter &f) { return f.run(); });
}

int32_t deleteFilter(KestrovFilter filter)
{
    if (!filter)
        return 0;
    try {
        std::unique_ptr<Filter> doomed;
        std::lock_guard guard(live().lock);
        auto found = live().byHandle.find(filter);
        if (found == live().byHandle.end())
            return 0;
        doomed = std::move(found->second);
        live().byHandle.erase(found);
        return 1;
    } catch (...) {
        return 0;
    }
}
}
