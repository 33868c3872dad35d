// Loading the add-on module and starting it in the host's order; releasing it.
#include <dlfcn.h>
#include <sys/stat.h>

#include "HostState.hpp"

namespace {

// The error text is optional: callers may pass null, and every message in this file goes through
// here so that none has to test for it.
void SetError(std::string* error, const std::string& message)
{
    if (error != nullptr) *error = message;
}

// Names the first missing entry point. The resources function is not required here, because
// StartModule accepts a module without one.
bool CheckEntryPoints(const Host::ModuleEntryPoints& entryPoints, std::string* error)
{
    // The entry points have different function types, so the table keeps only whether each is set.
    const struct {
        bool present;
        const char* name;
    } required[] = {
        {entryPoints.checkEnvironment != nullptr, "CheckEnvironment"},
        {entryPoints.registerInterface != nullptr, "RegisterInterface"},
        {entryPoints.initialize != nullptr, "Initialize"},
        {entryPoints.freeData != nullptr, "FreeData"},
    };
    for (const auto& entry : required) {
        if (!entry.present) {
            SetError(error, std::string("the module has no entry point ") + entry.name);
            return false;
        }
    }
    return true;
}

// The resource files are copied: the module's memory goes away with the module.
std::map<std::string, std::string> CopyResourceFiles(const API_ModuleResourceFile* files)
{
    std::map<std::string, std::string> copies;
    // The array ends at the entry with a null name. A null array gives an empty map, and a
    // repeated name keeps its last contents.
    for (const API_ModuleResourceFile* file = files; file != nullptr && file->name != nullptr; ++file) {
        // The length comes from size and not from a terminator, so zero bytes inside a file are
        // kept.
        copies[file->name] = std::string(reinterpret_cast<const char*>(file->data), file->size);
    }
    return copies;
}

// Shared by both ways of loading. True means the module is installed, not that it registered or
// initialized well; those outcomes are in result. It returns false only before the host state is
// touched, and the handle then still belongs to the caller.
bool StartModule(const Host::ModuleEntryPoints& entryPoints, void* handle, Host::StartupResult* result,
                 std::string* error)
{
    HostImpl::HostState& state = HostImpl::State();
    if (state.module.loaded) {
        SetError(error, "a module is already loaded");
        return false;
    }
    if (!CheckEntryPoints(entryPoints, error)) return false;

    // Built aside and moved into the state only once the string lists have parsed, so a bad
    // resource leaves the host without a half-loaded module.
    HostImpl::ModuleState module;
    module.files = CopyResourceFiles(entryPoints.resources == nullptr ? nullptr : entryPoints.resources());
    std::string parseError;
    if (!HostImpl::ParseStringLists(module.files, &module.stringLists, &parseError)) {
        SetError(error, "module resource " + parseError);
        return false;
    }
    module.loaded = true;
    module.handle = handle;
    module.entryPoints = entryPoints;
    // Installed before the first entry point is called, so that host code reached from inside the
    // module already finds it loaded.
    state.module = std::move(module);

    Host::StartupResult startup;
    startup.addonType = entryPoints.checkEnvironment(&startup.envir);
    // Each stage depends on the one before: an add-on that declines registration is neither
    // registered nor initialized, and a failed registration skips initialization. The module stays
    // loaded in each case until UnloadModule.
    if (startup.addonType != APIAddon_DontRegister) {
        startup.registerResult = entryPoints.registerInterface();
        if (startup.registerResult == NoError) {
            startup.initializeResult = entryPoints.initialize();
            startup.initialized = true;
        }
    }
    if (result != nullptr) *result = startup;
    return true;
}

}  // namespace

namespace Host {

bool ReadModuleStringLists(const std::string& path, ModuleStringLists* lists, std::string* error)
{
    // RTLD_NOW makes unresolved symbols fail here and not at a later call; RTLD_LOCAL keeps the
    // module's names from serving other libraries.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        SetError(error, "cannot load module " + path + ": " + (reason != nullptr ? reason : "unknown reason"));
        return false;
    }
    using Resources = const API_ModuleResourceFile* (*)();
    const auto resources = reinterpret_cast<Resources>(dlsym(handle, "API_ModuleResources"));
    std::string parseError;
    const bool ok = resources != nullptr &&
                    HostImpl::ParseStringLists(CopyResourceFiles(resources()), lists, &parseError);
    // The resource function and its data live in the module, so it is closed only after they have
    // been copied and parsed.
    dlclose(handle);
    if (!ok) SetError(error, resources == nullptr ? "module " + path + " has no entry point API_ModuleResources"
                                                   : "module resource " + parseError);
    return ok;
}

bool LoadModuleFile(const std::string& path, StartupResult* result, std::string* error)
{
    // Tested before dlopen, which would already run the second module's static initializers.
    // StartModule tests again because LoadModule reaches it directly.
    if (HostImpl::State().module.loaded) {
        SetError(error, "a module is already loaded");
        return false;
    }
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        SetError(error, "module file not found: " + path);
        return false;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        SetError(error, "cannot load module " + path + ": " + (reason != nullptr ? reason : "unknown reason"));
        return false;
    }
    ModuleEntryPoints entryPoints;
    // dlsym returns untyped addresses, so each slot is written through a void**. Here the
    // resources function is required as well.
    const struct {
        void** slot;
        const char* name;
    } symbols[] = {
        {reinterpret_cast<void**>(&entryPoints.checkEnvironment), "CheckEnvironment"},
        {reinterpret_cast<void**>(&entryPoints.registerInterface), "RegisterInterface"},
        {reinterpret_cast<void**>(&entryPoints.initialize), "Initialize"},
        {reinterpret_cast<void**>(&entryPoints.freeData), "FreeData"},
        {reinterpret_cast<void**>(&entryPoints.resources), "API_ModuleResources"},
    };
    for (const auto& symbol : symbols) {
        *symbol.slot = dlsym(handle, symbol.name);
        if (*symbol.slot == nullptr) {
            dlclose(handle);
            SetError(error, "module " + path + " has no entry point " + symbol.name);
            return false;
        }
    }
    if (!StartModule(entryPoints, handle, result, error)) {
        // A failed start has not stored the handle, so it is closed here. After success the host
        // state owns it and UnloadModule closes it.
        dlclose(handle);
        return false;
    }
    return true;
}

bool LoadModule(const ModuleEntryPoints& entryPoints, StartupResult* result, std::string* error)
{
    // The null handle marks a module linked into the process, which UnloadModule must not pass to
    // dlclose.
    return StartModule(entryPoints, nullptr, result, error);
}

void UnloadModule()
{
    HostImpl::HostState& state = HostImpl::State();
    if (!state.module.loaded) return;
    // Runs first, while the module's handlers and state are still in place for its cleanup to use.
    state.module.entryPoints.freeData();

    // Everything that points into the module's code goes before the module does.
    for (HostImpl::MenuState& menu : state.menus) menu.handler = nullptr;
    state.projectEventHandler = nullptr;
    state.projectEventMask = 0;
    state.selectionHandler = nullptr;
    HostImpl::ForgetElementHandlers(state.monitoring);
    state.commands.clear();
    state.palettes.clear();
    state.paletteWindows.clear();

    // Saved before the reset, which clears the stored handle along with the entry points. Closing
    // comes last, when the state no longer refers to the module.
    void* handle = state.module.handle;
    state.module = HostImpl::ModuleState();
    if (handle != nullptr) dlclose(handle);
}

bool IsModuleLoaded() { return HostImpl::State().module.loaded; }

}  // namespace Host
