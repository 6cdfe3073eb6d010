-- Users, groups, memberships and permissions of the login and the administration dialogs.
-- Rows are written by position (INSERT … VALUES with no column list), so the order of the
-- columns is fixed. Every column holds text; an empty text is '' and never NULL.
--
-- "Login" is no longer than "Osoba Modyfikujaca" of the asset register, which records it.
-- "Password" holds the salted hash of the password (an Argon2id string of about a hundred
-- characters), '' for an account without a password, or the plain text of an older database
-- until its next login.

CREATE TABLE "USERS" (
    "Login"      VARCHAR(64) NOT NULL PRIMARY KEY,
    "First name" VARCHAR(64) NOT NULL DEFAULT '',
    "Last name"  VARCHAR(64) NOT NULL DEFAULT '',
    "Password"   VARCHAR(128) NOT NULL DEFAULT ''
);

CREATE TABLE "GROUPS" (
    "Name"        VARCHAR(64) NOT NULL PRIMARY KEY,
    "Description" VARCHAR(200) NOT NULL DEFAULT ''
);

-- "Member type" 'User': "Member name" is a login; 'Group': a group name.
CREATE TABLE "GROUP_MEMBERS" (
    "Group name"  VARCHAR(64) NOT NULL,
    "Member type" VARCHAR(10) NOT NULL,
    "Member name" VARCHAR(64) NOT NULL,
    PRIMARY KEY ("Group name", "Member type", "Member name")
);

-- "Type" 'User' or 'Group' says what "Name" names; "Permission" is 'Allow' or 'Deny' on the
-- protected object "Object". A neutral permission has no row.
CREATE TABLE "PERMISSIONS" (
    "Name"       VARCHAR(64) NOT NULL,
    "Type"       VARCHAR(10) NOT NULL,
    "Object"     VARCHAR(200) NOT NULL,
    "Permission" VARCHAR(10) NOT NULL,
    PRIMARY KEY ("Name", "Type", "Object")
);

-- The "Max" keys limit what the user and group dialogs accept; each is its column's size.
CREATE TABLE "_USERSD" (
    "Section" VARCHAR(32) NOT NULL,
    "Key"     VARCHAR(32) NOT NULL,
    "Value"   VARCHAR(200),
    PRIMARY KEY ("Section", "Key")
);

INSERT INTO "_USERSD" VALUES
    ('#', 'EditableTable', '0'),
    ('Login', 'Type', 'string'), ('Login', 'Max', '64'), ('Login', 'PrimaryKey', '1'),
    ('Login', 'Required', '1'),
    ('First name', 'Type', 'string'), ('First name', 'Max', '64'),
    ('Last name', 'Type', 'string'), ('Last name', 'Max', '64'),
    ('Password', 'Type', 'string'), ('Password', 'Max', '128');

CREATE TABLE "_GROUPSD" (
    "Section" VARCHAR(32) NOT NULL,
    "Key"     VARCHAR(32) NOT NULL,
    "Value"   VARCHAR(200),
    PRIMARY KEY ("Section", "Key")
);

INSERT INTO "_GROUPSD" VALUES
    ('#', 'EditableTable', '0'),
    ('Name', 'Type', 'string'), ('Name', 'Max', '64'), ('Name', 'PrimaryKey', '1'),
    ('Name', 'Required', '1'),
    ('Description', 'Type', 'string'), ('Description', 'Max', '200');

CREATE TABLE "_GROUP_MEMBERSD" (
    "Section" VARCHAR(32) NOT NULL,
    "Key"     VARCHAR(32) NOT NULL,
    "Value"   VARCHAR(200),
    PRIMARY KEY ("Section", "Key")
);

INSERT INTO "_GROUP_MEMBERSD" VALUES
    ('#', 'EditableTable', '0'),
    ('Group name', 'Type', 'string'), ('Group name', 'Max', '64'),
    ('Group name', 'PrimaryKey', '1'), ('Group name', 'Required', '1'),
    ('Member type', 'Type', 'string'), ('Member type', 'Max', '10'),
    ('Member type', 'PrimaryKey', '1'), ('Member type', 'Required', '1'),
    ('Member name', 'Type', 'string'), ('Member name', 'Max', '64'),
    ('Member name', 'PrimaryKey', '1'), ('Member name', 'Required', '1');

CREATE TABLE "_PERMISSIONSD" (
    "Section" VARCHAR(32) NOT NULL,
    "Key"     VARCHAR(32) NOT NULL,
    "Value"   VARCHAR(200),
    PRIMARY KEY ("Section", "Key")
);

INSERT INTO "_PERMISSIONSD" VALUES
    ('#', 'EditableTable', '0'),
    ('Name', 'Type', 'string'), ('Name', 'Max', '64'), ('Name', 'PrimaryKey', '1'),
    ('Name', 'Required', '1'),
    ('Type', 'Type', 'string'), ('Type', 'Max', '10'), ('Type', 'PrimaryKey', '1'),
    ('Type', 'Required', '1'),
    ('Object', 'Type', 'string'), ('Object', 'Max', '200'), ('Object', 'PrimaryKey', '1'),
    ('Object', 'Required', '1'),
    ('Permission', 'Type', 'string'), ('Permission', 'Max', '10'),
    ('Permission', 'Required', '1');
