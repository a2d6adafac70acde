#pragma once

#include "settings/SettingsTable.h"

#include <QList>

#include <functional>

// A window's saved state as one table: each field of State bound to its settings key once, and
// the same table both reads and writes, so the two can never list different keys.
template <typename State>
struct StateField
{
    std::function<void(const IniFile &, State &)> read;
    std::function<void(IniFile &, const State &)> write;
};

template <typename State>
using StateFields = QList<StateField<State>>;

// One value under one key.
template <typename State, typename T, typename Value>
StateField<State> bindField(Value State::*field, const SettingKey<T> &key)
{
    return {[field, key](const IniFile &ini, State &s) { s.*field = readSetting(ini, key); },
            [field, key](IniFile &ini, const State &s) { writeSetting(ini, key, s.*field); }};
}

// A list of numbers under the numbered keys key0, key1, …: as many are read as the list holds
// when reading starts (the caller sizes it), as many are written as it holds then.
template <typename State>
StateField<State> bindList(QList<int> State::*field, const SettingKey<int> &key)
{
    return {[field, key](const IniFile &ini, State &s) {
                QList<int> &values = s.*field;
                for (int i = 0; i < int(values.size()); ++i)
                    values[i] = readSetting(ini, key.at(i));
            },
            [field, key](IniFile &ini, const State &s) {
                const QList<int> &values = s.*field;
                for (int i = 0; i < int(values.size()); ++i)
                    writeSetting(ini, key.at(i), values.at(i));
            }};
}

template <typename State>
void readFields(const IniFile &ini, State &state, const StateFields<State> &fields)
{
    for (const StateField<State> &f : fields)
        f.read(ini, state);
}

template <typename State>
void writeFields(IniFile &ini, const State &state, const StateFields<State> &fields)
{
    for (const StateField<State> &f : fields)
        f.write(ini, state);
}
