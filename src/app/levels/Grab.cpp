/*
 * Collects the ids of a built scene's cells and reconciles them with the list its document already
 * holds. FindCells works from the built scene and looks up ids in the document, ListedCells reads
 * the stored list from the document alone, and Grab takes two such lists and picks the one to
 * keep. None of them changes the scene or the document; they share no state.
 */
#include "app/levels/Grab.h"

#include "views/CellView.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <unordered_map>

namespace Tandrel::Levels {

std::vector<std::string> FindCells(const BuiltScene& scene, const Engine::Json& document)
{
    const Engine::Json& objects = document.at("objects");
    // Each top-level object's place in the document, looked up once per cell rather than searched.
    std::unordered_map<const Engine::SceneObject*, std::size_t> place;
    // Pairs roots with document nodes by index alone, so scene.Roots must still be in the order of
    // the document's "objects".
    for (std::size_t i = 0; i < scene.Roots.size(); ++i)
        place.emplace(scene.Roots[i].get(), i);
    std::vector<std::string> found;
    for (const CellView* view : scene.All<CellView>(false)) {
        const auto at = place.find(&BuiltScene::RootOf(view->Object()));
        // A root that is not in the map gets the index one past the last root, so it can't be
        // taken for another root's node.
        const Engine::Json& node = objects.at(at == place.end() ? scene.Roots.size() : at->second);
        if (!node.contains("id") || !node["id"].is_string())
            throw std::invalid_argument(fmt::format("{}: the cell '{}' has no id to list it by", scene.File,
                                                    BuiltScene::PathOf(view->Object())));
        found.push_back(node["id"].get<std::string>());
    }
    return found;
}

std::vector<std::string> Grab(const std::vector<std::string>& found, const std::vector<std::string>& current)
{
    if (current.empty() || current.size() != found.size())
        return found;
    const std::set<std::string> present(found.begin(), found.end());
    // Order plays no part here: with found {a, b, c}, a current of {c, a, b} is kept as it is,
    // while {a, b, x} is replaced by found.
    for (const std::string& id : current)
        if (!present.count(id))
            return found;
    return current;
}

std::vector<std::string> ListedCells(const Engine::Json& document)
{
    std::vector<std::string> ids;
    if (!document.is_object() || !document.contains("objects") || !document.at("objects").is_array())
        return ids;
    for (const auto& object : document.at("objects")) {
        // Entries of another shape are passed over, so one odd object doesn't hide the list of a
        // later one.
        if (!object.is_object() || !object.contains("components") || !object.at("components").is_array())
            continue;
        for (const auto& component : object.at("components")) {
            if (!component.is_object() || component.value("type", "") != "SceneData")
                continue;
            if (!component.contains("GridData") || !component.at("GridData").is_object())
                continue;
            const Engine::Json& grid = component.at("GridData");
            if (!grid.contains("Cells") || !grid.at("Cells").is_array())
                continue;
            const Engine::Json& cells = grid.at("Cells");
            // An entry that names nothing counts as a missing cell.
            for (const auto& entry : cells)
                ids.push_back(entry.is_object() && entry.contains("ref") && entry.at("ref").is_string()
                                  ? entry.at("ref").get<std::string>()
                                  : std::string());
        }
    }
    // Lists from several SceneData components end up joined, in document order.
    return ids;
}

} // namespace Tandrel::Levels
