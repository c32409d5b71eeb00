// SPDX-License-Identifier: MIT
// The shipped-JSON check: every *.json file under a folder (the shipped
// resources/) must parse, and no object in it may name a member twice. A
// parser keeps one of two equal names without a word (nlohmann::json the
// last), so a key doubled by a merge silently changes a setting; this check
// makes it a failing test instead.
//
// Usage: json_keys_check FOLDER
// Prints one line per problem (the file, the object as a JSON pointer and the
// doubled name, or the parse error) and a summary line, and exits 1 when there is any problem.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Tracks the member names of every open object, and where it lies as a JSON
// pointer (members by name, array elements by index) to name it in a report.
class DuplicateKeys : public nlohmann::json_sax<nlohmann::json> {
public:
    struct Found {
        std::string object;  // JSON pointer of the object, "" for the top
        std::string name;
    };
    std::vector<Found> found;
    std::string parseError;

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return open(true); }
    bool key(string_t& name) override {
        Frame& top = m_open.back();
        if (!top.names.insert(name).second) found.push_back({pointer(), name});
        top.step = escaped(name);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        parseError = e.what();
        return false;
    }

private:
    struct Frame {
        bool object;
        std::set<std::string> names;
        std::string step;  // the member name, or the index of the next element
        std::size_t index = 0;
    };

    // An element of an array moves its index on once it is complete.
    bool value() {
        if (!m_open.empty() && !m_open.back().object) m_open.back().step = std::to_string(++m_open.back().index);
        return true;
    }
    bool open(bool object) {
        m_open.push_back(Frame{object, {}, object ? std::string() : "0"});
        return true;
    }
    bool close() {
        m_open.pop_back();
        return value();
    }
    // The pointer of the innermost open container.
    std::string pointer() const {
        std::string out;
        for (std::size_t i = 0; i + 1 < m_open.size(); ++i) out += "/" + m_open[i].step;
        return out;
    }
    static std::string escaped(const std::string& name) {
        std::string out;
        for (char c : name) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
        return out;
    }

    std::vector<Frame> m_open;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: json_keys_check FOLDER\n";
        return 2;
    }
    const fs::path root = argv[1];
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::follow_directory_symlink, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    if (ec) {
        std::cerr << root.string() << ": " << ec.message() << "\n";
        return 2;
    }
    std::sort(files.begin(), files.end());

    int problems = 0;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string text = buffer.str();
        const std::string shown = fs::relative(file, root).string();
        DuplicateKeys sax;
        nlohmann::json::sax_parse(text, &sax);
        if (!sax.parseError.empty()) {
            std::cout << shown << ": " << sax.parseError << "\n";
            ++problems;
        }
        for (const auto& dup : sax.found) {
            std::cout << shown << ": object \"" << dup.object << "\" names \"" << dup.name << "\" twice\n";
            ++problems;
        }
    }
    std::cout << files.size() << " JSON files checked, " << problems << " problems\n";
    return problems == 0 ? 0 : 1;
}
