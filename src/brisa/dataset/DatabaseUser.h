#pragma once
// IDatabaseUser: what sessions, databases and database managers ask of a
// dataset that uses a database (a table). The dataset is also the component
// its owner lists, so an owner's datasets are found among its components.

#include <string>

namespace quillo {

class TBrisaDatabase;

class IDatabaseUser {
 public:
  virtual ~IDatabaseUser() = default;

  // True while open; false from the moment closing begins.
  virtual bool Active() const = 0;
  // Closes the dataset, which lets go of its database and database manager.
  virtual void Close() = 0;
  // Lets go of the database of a dataset that is attached without being
  // open (while its files are being deleted, for instance).
  virtual void DetachDatabase() = 0;
  // The database the dataset is attached to, or nullptr.
  virtual TBrisaDatabase* Database() const = 0;

  virtual bool ReadOnly() const = 0;
  virtual void SetReadOnly(bool readOnly) = 0;
  virtual bool InMemory() const = 0;
  virtual const std::string& SessionName() const = 0;
  virtual void SetSessionName(const std::string& name) = 0;
};

}  // namespace quillo
