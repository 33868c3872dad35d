#include "API/Resources.hpp"

#include <cstdint>

#include "HostState.hpp"

namespace {

const HostImpl::ModuleState* ModuleOf(GSResModule resModule)
{
    const HostImpl::ModuleState& module = HostImpl::State().module;
    if (!module.loaded || resModule != HostImpl::OwnResModule) return nullptr;
    return &module;
}

// A data resource is a 32-bit little-endian byte count and then that many bytes; whatever
// follows them is not part of it. A count that runs past the end makes no resource.
bool ReadCountedBytes(const std::string& stored, std::string* bytes)
{
    if (stored.size() < 4) return false;
    const auto byte = [&](size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(stored[i])); };
    const std::uint64_t count = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
    if (count > stored.size() - 4) return false;
    bytes->assign(stored, 4, static_cast<size_t>(count));
    return true;
}

}  // namespace

GSResModule ACAPI_GetOwnResModule()
{
    return HostImpl::State().module.loaded ? HostImpl::OwnResModule : InvalidResModule;
}

bool RSGetIndString(GS::UniString* str, GSResID resID, Int32 index, GSResModule resModule)
{
    if (str == nullptr) return false;
    str->Clear();
    const HostImpl::ModuleState* module = ModuleOf(resModule);
    if (module == nullptr) return false;
    const auto list = module->stringLists.find(resID);
    if (list == module->stringLists.end()) return false;
    const auto item = list->second.find(index);
    if (item == list->second.end()) return false;
    *str = item->second;
    return true;
}

GS::UniString RSGetIndString(GSResID resID, Int32 index, GSResModule resModule)
{
    GS::UniString text;
    RSGetIndString(&text, resID, index, resModule);
    return text;
}

bool RSLoadDataResource(const char* type, GSResID id, GSResModule resModule, std::string* bytes)
{
    if (bytes == nullptr) return false;
    bytes->clear();
    const HostImpl::ModuleState* module = ModuleOf(resModule);
    if (module == nullptr) return false;
    // Every data resource type is kept in DATA/; the extension only tells what the bytes are.
    const std::string prefix = "DATA/" + std::to_string(id) + ".";
    for (auto file = module->files.lower_bound(prefix);
         file != module->files.end() && file->first.compare(0, prefix.size(), prefix) == 0; ++file) {
        if (file->first.find('/', prefix.size()) != std::string::npos) continue;
        return ReadCountedBytes(file->second, bytes);
    }
    return false;
}
