/*
 * Answers registry, file and program calls from maps and flags that the test fills in, and records
 * each request for the test to read afterwards. OpenKey hands out Key objects that refer to the
 * owner and to the stored values and copy neither. The fake must therefore outlive its keys, and
 * an entry of keys must stay while a key to it is open.
 */
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform.h"

namespace tolvane::testing {

// A registry, file system and program starter in memory, which records what was asked of it.
class FakePlatform final : public Platform {
public:
    struct Value {
        std::uint32_t type;
        std::vector<unsigned char> data;
    };

    // Registry text may be stored with or without its closing zero: "ab" gives three bytes by
    // default and two when withZero is false.
    static Value Text(const std::string& text, bool withZero = true) {
        Value v{ValueTypeText, {text.begin(), text.end()}};
        if (withZero) {
            v.data.push_back(0);
        }
        return v;
    }

    // Values by key path, then by value name.
    std::map<std::string, std::map<std::string, Value>> keys;
    std::set<std::string> files;
    bool startSucceeds = true;
    bool throwOnOpen = false;

    std::vector<std::string> opened;        // key paths asked for
    std::vector<std::uint32_t> accessAsked; // rights asked with each open
    std::vector<std::uint32_t> roots;       // roots asked for
    int openKeys = 0;                       // open now
    int closes = 0;                         // keys closed
    std::vector<std::string> started;       // programs started

    long OpenKey(std::uint32_t root, const std::string& path, std::uint32_t access,
                 std::unique_ptr<RegistryKey>& key) override {
        // Thrown before anything is recorded, so such a call leaves the lists and counts as they
        // were.
        if (throwOnOpen) {
            throw std::runtime_error("registry failure");
        }
        // The three lists grow together, also for a key that is not found, so one index describes
        // one request in all of them.
        opened.push_back(path);
        accessAsked.push_back(access);
        roots.push_back(root);
        const auto found = keys.find(path);
        if (root != RootLocalMachine || found == keys.end()) {
            return StatusNotFound;
        }
        ++openKeys;
        key = std::make_unique<Key>(*this, found->second);
        return StatusSuccess;
    }

    bool FileExists(const std::string& path) override { return files.count(path) > 0; }

    bool StartProgram(const std::string& path) override {
        started.push_back(path);
        return startSucceeds;
    }

private:
    class Key final : public RegistryKey {
    public:
        Key(FakePlatform& owner, const std::map<std::string, Value>& values)
            : owner_(owner), values_(values) {}
        ~Key() override {
            --owner_.openKeys;
            ++owner_.closes;
        }

        long QueryValue(const std::string& name, std::uint32_t& type, unsigned char* data,
                        std::uint32_t& size) override {
            const auto found = values_.find(name);
            if (found == values_.end()) {
                return StatusNotFound;
            }
            const Value& v = found->second;
            // Compared before size is overwritten: it comes in as the room and goes out as the
            // size needed. A value of 5 bytes with room for 4 gives StatusMoreData, size 5 and
            // untouched data.
            const bool fits = v.data.size() <= size;
            type = v.type;
            size = static_cast<std::uint32_t>(v.data.size());
            if (!fits) {
                return StatusMoreData;
            }
            if (!v.data.empty()) {
                std::memcpy(data, v.data.data(), v.data.size());
            }
            return StatusSuccess;
        }

    private:
        FakePlatform& owner_;
        const std::map<std::string, Value>& values_;
    };
};

} // namespace tolvane::testing
