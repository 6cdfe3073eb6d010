#pragma once

// A process-wide service (the prompter, the print queue, the progress sink) that the window layer
// or a test installs for a scope over the service's default.

#include <atomic>

namespace tavelon::platform {

template <class Service>
class InstalledService {
public:
    // The service installed last, else the fallback.
    static Service& currentOr(Service& fallback) {
        Service* installed = slot().load();
        return installed ? *installed : fallback;
    }

    // Installs a service for its life and puts the previous one back afterwards.
    class Scope {
    public:
        explicit Scope(Service& service)
            : previous_(slot().exchange(&service)) {}
        ~Scope() { slot().store(previous_); }

        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Service* previous_;
    };

private:
    static std::atomic<Service*>& slot() {
        static std::atomic<Service*> installed{nullptr};
        return installed;
    }
};

} // namespace tavelon::platform
