/*
 * Tests DirectoryManager on a container created in memory, working with TPageFileManager and
 * TFreeSpaceManager. Items are stored in a chain of directory pages, and the container header
 * records the first page, the page count and the item count. Reloaded builds a second manager from
 * the stored pages to check what was actually written. The cases cover page chaining, reuse of
 * deleted slots, renames and open counts, file passwords, and damaged header values that must
 * raise Exception.
 */
#include <gtest/gtest.h>

#include <memory>

#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "brisa/container/DirectoryManager.h"

namespace quillo {
namespace {

// Members are built in declaration order, and each manager takes references to the ones before it;
// the unique_ptrs keep those objects at fixed addresses.
struct Container {
  explicit Container(int32_t pageSize = 4096, int32_t extent = 8)
      : pageFile(std::make_unique<TPageFileManager>(
            "memory.bsfs", ContainerOptions{.mode = TPageFileManager::kCreateMode,
                                            .inMemory = true,
                                            .pageSize = pageSize,
                                            .extentPageCount = extent})),
        freeSpace(std::make_unique<TFreeSpaceManager>(*pageFile)),
        dir(std::make_unique<DirectoryManager>(*pageFile, *freeSpace)) {}
  // A fresh manager over the stored pages.
  DirectoryManager Reloaded() { return DirectoryManager(*pageFile, *freeSpace); }

  std::unique_ptr<TPageFileManager> pageFile;
  std::unique_ptr<TFreeSpaceManager> freeSpace;
  std::unique_ptr<DirectoryManager> dir;
};

TEST(DirectoryManagerTest, FirstItemAllocatesTheFirstPageAndTheEighthChainsASecond) {
  Container c;
  const TContainerHeader& h = c.pageFile->Header();
  // A new container has no directory page until the first item is created.
  EXPECT_EQ(h.FirstDirPage, 0);
  EXPECT_EQ(h.DirPageCount, 0);
  // Seven records fit in a 4096-byte page; the offsets below show each record takes 512 bytes.
  EXPECT_EQ(c.dir->ItemsPerPage(), 7);
  ASSERT_TRUE(c.dir->CreateFileItem("f0", "", "", ""));
  EXPECT_GT(h.FirstDirPage, 0);
  EXPECT_EQ(h.DirPageCount, 1);
  EXPECT_EQ(h.DirItemCount, 1);
  // Items f1 to f7 bring the total to eight, one more than a page holds, so a second page is
  // chained.
  for (int i = 1; i < 8; ++i)
    ASSERT_TRUE(c.dir->CreateFileItem("f" + std::to_string(i), "", "", ""));
  EXPECT_EQ(h.DirPageCount, 2);
  ASSERT_EQ(c.dir->Pages().Count(), 2);
  // The first page's header now points at the second; the stored item bytes are as laid out.
  TPageRecord rec;
  std::vector<uint8_t> data(7 * kDirItemSize);
  rec.pData = data.data();
  // Reads the seven records of the first directory page into the local buffer.
  ASSERT_TRUE(c.pageFile->ReadPage(rec, c.dir->Pages()[0], {}, 7 * kDirItemSize));
  EXPECT_EQ(rec.NextPageNo, c.dir->Pages()[1]);
  EXPECT_EQ(rec.PageType, 1);
  EXPECT_EQ(LoadLE<int32_t>(data.data() + 512 + 0), -1);   // FirstMapPageNo of item 1
  EXPECT_EQ(LoadLE<int32_t>(data.data() + 512 + 40), -1);  // ParentID: the root
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data.data() + 512 + 224)), "f1");

  // A manager loaded from the stored pages sees all eight items and finds "f7" through a path
  // spelled in another case.
  DirectoryManager again = c.Reloaded();
  EXPECT_EQ(again.Items().Count(), 8);
  EXPECT_EQ(again.FindFile("\\F7"), 7);
}

TEST(DirectoryManagerTest, DeletedSlotsAreReusedAndFoldersWithItemsStay) {
  Container c;
  ASSERT_TRUE(c.dir->ForceDirectories("\\tables\\old"));
  ASSERT_TRUE(c.dir->CreateFileItem("\\tables\\Data.dat", "", "", ""));
  const int32_t tables = c.dir->FindFile("tables");
  // Lookups ignore case and accept either separator.
  const int32_t data = c.dir->FindFile("/TABLES/data.DAT");
  ASSERT_GE(tables, 0);
  ASSERT_GE(data, 0);
  EXPECT_FALSE(c.dir->DeleteItem(tables));  // still holds items
  EXPECT_TRUE(c.dir->DeleteItem(data));
  EXPECT_EQ(c.dir->FindFile("\\tables\\Data.dat"), kPathNotFound);
  // The new item takes the slot freed by "Data.dat", so it gets the same index.
  ASSERT_TRUE(c.dir->CreateFileItem("\\new.dat", "", "", ""));
  EXPECT_EQ(c.dir->FindFile("new.dat"), data);
  // Three live items remain: "tables", "old" and "new.dat".
  EXPECT_EQ(c.pageFile->Header().DirItemCount, 3);
  // The reused slot was written to the pages, so a fresh manager sees it too.
  EXPECT_EQ(c.Reloaded().FindFile("new.dat"), data);
}

TEST(DirectoryManagerTest, RenameRulesAndOpenCounts) {
  Container c;
  ASSERT_TRUE(c.dir->CreateFileItem("a.dat", "", "", ""));
  ASSERT_TRUE(c.dir->CreateFileItem("b.dat", "", "", ""));
  std::string key;
  // Opening returns the item index and counts the open; while the item is open, rename and delete
  // are refused.
  const int32_t a = c.dir->OpenFileItem("a.dat", "", key);
  ASSERT_GE(a, 0);
  EXPECT_EQ(c.dir->OpenCount(a), 1);
  EXPECT_FALSE(c.dir->RenameItem("a.dat", "c.dat"));
  EXPECT_FALSE(c.dir->DeleteItem(a));
  c.dir->CloseFileItem(a);
  EXPECT_FALSE(c.dir->RenameItem("a.dat", "b.dat"));  // target exists
  // A rename that only changes case is allowed and stores the new spelling.
  EXPECT_TRUE(c.dir->RenameItem("a.dat", "A.DAT"));
  EXPECT_EQ(c.dir->ReadItem(a).FileName, "A.DAT");
  EXPECT_TRUE(c.dir->RenameItem("A.DAT", "\\sub\\x.dat"));  // makes the folder
  EXPECT_EQ(c.dir->FindFile("\\sub\\x.dat"), a);
  // An index that holds no item gives -1.
  EXPECT_EQ(c.dir->OpenCount(99), -1);
  EXPECT_EQ(c.dir->OpenFileItem("sub", "", key), -1);  // a folder
}

TEST(DirectoryManagerTest, FilePasswordsAndDirectoryCreation) {
  Container c;
  ASSERT_TRUE(c.dir->CreateFileItem("secret.dat", "pw", "", ""));
  EXPECT_TRUE(c.dir->CheckFilePassword("secret.dat", "pw"));
  EXPECT_FALSE(c.dir->CheckFilePassword("secret.dat", "wrong"));
  EXPECT_FALSE(c.dir->CheckFilePassword("missing.dat", "pw"));
  std::string key;
  EXPECT_GE(c.dir->OpenFileItem("secret.dat", "pw", key), 0);
  // Opening with the right password fills key with 33 characters.
  EXPECT_EQ(key.size(), 33u);
  // The root and an existing name cannot be created. A file under folders that do not exist also
  // fails, whereas RenameItem above created "sub".
  EXPECT_FALSE(c.dir->CreateDir("\\"));
  EXPECT_FALSE(c.dir->CreateDir("secret.dat"));  // exists
  EXPECT_FALSE(c.dir->CreateFileItem("\\no\\such\\f", "", "", ""));
  // "." names the start folder, which exists.
  EXPECT_TRUE(c.dir->ItemExists("."));
}

TEST(DirectoryManagerTest, DamagedCountsAndChainsRaise) {
  Container c;
  ASSERT_TRUE(c.dir->CreateFileItem("f", "", "", ""));
  TContainerHeader& h = c.pageFile->Header();
  // Each damaged value is put back before the next one, so every reload sees exactly one fault:
  // too many items for one page, a page count longer than the chain, and a first page past the
  // end.
  h.DirItemCount = 8;  // more than one page holds
  EXPECT_THROW(c.Reloaded(), Exception);
  h.DirItemCount = 1;
  h.DirPageCount = 2;  // the chain's next page is -1
  EXPECT_THROW(c.Reloaded(), Exception);
  h.DirPageCount = 1;
  h.FirstDirPage = h.PageCount + 5;
  EXPECT_THROW(c.Reloaded(), Exception);
}

}  // namespace
}  // namespace quillo
